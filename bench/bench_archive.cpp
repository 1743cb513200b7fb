// Completing a game at 10 000 archived games: the archive append (read, check and write the
// whole archive, atomically, flushed to disk, until its result is known) against its floor, a plain read of the same
// bytes, a plain write of them to a new file and its fsync, timed in turns so that the
// disk's moods weigh on both alike. Target: the append takes at most 1.2 times the floor
// (ratio of the medians). Also timed: what the append costs the thread that asks for it
// when it runs on a thread of its own (BackgroundAppend), which is what the interface
// thread pays at completion, and when the append's thread ends (after the result is told,
// it closes the old archive, whose blocks the file system then frees).
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <functional>
#include <map>
#include <string_view>

#include "archive_fixture.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "timing.h"

namespace fs = std::filesystem;
using namespace zirk;

namespace {

using zirk::bench::median;

constexpr double TARGET = 1.2;

// A fresh folder on the same file system as the system's temporary folder, removed at exit.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (fs::temp_directory_path() / "zirk-bench-archive-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

double now_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The floor: the archive's bytes read with plain read(2) calls, written to a new file with
// plain write(2) calls and flushed to disk with fsync(2). Nothing is checked or renamed.
bool plain_read_write_fsync(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    ::fstat(in, &st);
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(in, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(in);
    if (got != bytes.size()) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) return false;
    std::size_t put = 0;
    while (put < bytes.size()) {
        const ssize_t n = ::write(out, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        put += static_cast<std::size_t>(n);
    }
    const bool ok = put == bytes.size() && ::fsync(out) == 0;
    return ::close(out) == 0 && ok;
}

void BM_ArchiveAppendAgainstFloor(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    BenchFolder folder;
    const fs::path archive = folder.path() / HISTORY_PATH;
    if (!write_file_atomically(archive, bench::archive_text(games))) {
        state.SkipWithError("setup failed");
        return;
    }
    const json record = bench::full_record();
    std::vector<double> append_s, floor_s, caller_s, thread_s;
    for (auto _ : state) {
        // The floor on the archive as it is now, then the append to it; then the floor's
        // copy goes, outside the timing.
        const double f0 = now_s();
        if (!plain_read_write_fsync(archive, folder.path() / "floor.json")) state.SkipWithError("floor failed");
        const double f1 = now_s();
        json game = record;
        static long started = 0;
        game["created_at"] = bench::nth_start(started++);
        double told_at = 0;  // written on the append's thread, read after the join
        const double a0 = now_s();
        BackgroundAppend appending(folder.path(), game, "2024-05-01T23:40:00", [&told_at](bool) { told_at = now_s(); });
        const double a_returned = now_s();
        if (!appending.wait()) state.SkipWithError("append failed");
        const double a_ended = now_s();
        const double a1 = told_at;
        state.PauseTiming();
        fs::remove(folder.path() / "floor.json");
        state.ResumeTiming();
        floor_s.push_back(f1 - f0);
        append_s.push_back(a1 - a0);
        caller_s.push_back(a_returned - a0);
        thread_s.push_back(a_ended - a0);
        state.SetIterationTime(a1 - a0);
    }
    const double ratio = median(append_s) / std::max(1e-9, median(floor_s));
    state.counters["append_ms"] = median(append_s) * 1e3;
    state.counters["floor_ms"] = median(floor_s) * 1e3;
    state.counters["ratio"] = ratio;
    state.counters["caller_thread_ms"] = median(caller_s) * 1e3;
    state.counters["thread_end_ms"] = median(thread_s) * 1e3;
    state.counters["archive_MiB"] = double(fs::file_size(archive)) / (1024.0 * 1024.0);
    state.counters["target_met"] = ratio <= TARGET ? 1 : 0;
    char label[64];
    std::snprintf(label, sizeof label, "append %s %.1fx the floor", ratio <= TARGET ? "within" : "OVER", TARGET);
    state.SetLabel(label);
}
BENCHMARK(BM_ArchiveAppendAgainstFloor)->Arg(1000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArchiveAppendAgainstFloor)->Arg(10000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
