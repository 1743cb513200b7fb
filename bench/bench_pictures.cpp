// The home picture at the window's size: decoded from its PNG as the app did before, against
// its decoded copy taken from the cache folder, and the floor of that: reading the copy's
// bytes into memory and nothing else.
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstddef>

#include "ui/picture_cache.h"
#include "widget_bench_main.h"

namespace {

const QString PHONE = QStringLiteral("assets/ui/home_reference.png");
const QSize WINDOW(412, 915);

// Made on first use and shared by the two benchmarks that need a kept copy; the folder is deleted
// when the process exits.
QTemporaryDir& cache_folder() {
    static QTemporaryDir dir;
    return dir;
}

void BM_DecodeHomePicture(benchmark::State& state) {
    for (auto _ : state) {
        const QImage image = zirk::ui::read_picture(PHONE, WINDOW);
        if (image.isNull()) state.SkipWithError("the picture did not decode");
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_DecodeHomePicture)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_CachedHomePicture(benchmark::State& state) {
    // This call runs before the timed loop and leaves the copy in the folder, so that even the
    // first timed pass can take it from there.
    zirk::ui::load_scaled_picture(cache_folder().path(), PHONE, WINDOW, 1.0);
    for (auto _ : state) {
        const zirk::ui::CachedPicture got = zirk::ui::load_scaled_picture(cache_folder().path(), PHONE, WINDOW, 1.0);
        // A pass that had to decode the PNG again would be timed as a cached one; the error keeps
        // such a figure out of the results.
        if (!got.from_cache) state.SkipWithError("the copy was not taken");
        benchmark::DoNotOptimize(got.image.constBits());
    }
}
BENCHMARK(BM_CachedHomePicture)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_ReadCopyBytesFloor(benchmark::State& state) {
    zirk::ui::load_scaled_picture(cache_folder().path(), PHONE, WINDOW, 1.0);
    const QByteArray file = QFile::encodeName(zirk::ui::picture_cache_file(cache_folder().path(), PHONE));
    // Sized once from the file, outside the loop, so that no pass pays for the allocation.
    std::vector<char> bytes(std::size_t(QFile(QString::fromLocal8Bit(file)).size()));
    for (auto _ : state) {
        const int fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        std::size_t got = 0;
        // One read may return fewer bytes than asked for: with 1000 wanted and 600 delivered, the
        // next asks for 400 at offset 600. End of file or an error ends the loop.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n <= 0) break;
            got += std::size_t(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadCopyBytesFloor)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv); }
