// Finishing a game with 10 000 games archived (their summary in the cache folder, as the
// last completion or view left it), as the player feels it: the press of
// "✓  СОХРАНИТЬ И ЗАВЕРШИТЬ" on the settlement view, the archive written, home and its
// notice painted. The figure is the longest gap between two turns of the interface
// thread's event loop from the press until the notice has been painted (a zero-interval
// timer notes every turn; the first gap starts before the press). Target: at most 16 ms,
// one frame, in every one of 20 runs. Beside it, in the same run: the same append made on
// the interface thread, as completion used to make it (what the loop would have stood still
// for), the press to the turn that finds the notice up (target: at most 1.2 times the
// floor), and the floor itself: the archive's bytes read, written to a new file of the same
// folder and flushed to disk, as plainly as the system does it.
//
// Two cases: the home picture still in memory from an earlier home view (the game was
// started from home), and not in memory yet in this run (the app was reopened on the
// settlement), when home's first build reads the picture's decoded copy back from the
// cache folder (kept there by an earlier run) on the interface thread.
//
// The controller runs over fake services but the Qt scheduler and real files in a
// temporary folder; the window is painted through its backing store as on screen.
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>

#include <fcntl.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include "archive_fixture.h"
#include "platform/desktop.h"
#include "platform/fakes.h"
#include "shell/main_controller.h"
#include "screens/settlement_screen.h"
#include "screens/stage_widgets.h"
#include "storage/archive_summary.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "timing.h"
#include "widget_bench_main.h"

namespace zirk::bench {
namespace {

constexpr double TARGET_GAP_MS = 16.0;
constexpr double TARGET_OVER_FLOOR = 1.2;

double now_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The largest game the app settles, calculated and waiting for its completion.
json settling_record() {
    json record = full_record();
    record["status"] = "settlement";
    record.erase("completed_at");
    return record;
}

class Completion : public platform::FakePlatform {
public:
    explicit Completion(const std::string& archive) : archive_(archive) {
        Services s = services_of(*this, dir_.path());
        s.scheduler = &qt_scheduler_;
        s.cache_dir = cache_.path();
        services_ = s;
    }
    ~Completion() { close(); }

    // The archive as given with its summary in the cache folder (as the last completion or
    // view left it) and the game in its settlement, then the app started on them (it opens
    // the settlement view with the transfers) and painted.
    bool open() {
        close();
        const std::filesystem::path folder(dir_.path().toStdString());
        json record = settling_record();
        if (!write_file_atomically(folder / HISTORY_PATH, archive_) || !save_state(folder, record) ||
            !summarise_archive(folder, std::filesystem::path(cache_.path().toStdString()) / ARCHIVE_SUMMARY_NAME)) {
            return false;
        }
        controller_ = std::make_unique<MainController>(services_);
        controller_->resize(412, 915);
        controller_->show();
        controller_->start();
        run_for(0.05);
        return controller_->current_view() == QStringLiteral("settlement") && save_button() != nullptr;
    }

    // Home shown once, so that its picture is decoded, kept in memory and its copy in the
    // cache folder.
    void show_home_once() {
        if (!open()) return;
        forget_decoded_pictures();  // an earlier benchmark's picture would keep its copy from being made
        controller_->_show_home();
        run_for(0.05);
    }

    QAbstractButton* save_button() const {
        for (QAbstractButton* b : controller_->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && b->text() == QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ")) return b;
        }
        return nullptr;
    }

    bool notice_shown() const {
        for (QLabel* l : controller_->findChildren<QLabel*>(QStringLiteral("DialogTitle"))) {
            if (l->isVisible() && l->text() == QStringLiteral("ИГРА СОХРАНЕНА")) return true;
        }
        return false;
    }

    struct Figures {
        double longest_gap_s = 0;
        double notice_s = 0;      // press to the first turn that finds the notice up
        double completion_s = 0;  // press to the end, a few turns after the notice (its paint)
        bool ok = false;
    };

    // Presses the button and runs the event loop until the notice is up and painted.
    Figures complete() {
        Figures out;
        QAbstractButton* save = save_button();
        if (save == nullptr) return out;
        double last_turn = 0;
        double notice_at = 0;
        double end_at = 0;
        QEventLoop loop;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, &loop, [&] {
            const double t = now_s();
            out.longest_gap_s = std::max(out.longest_gap_s, t - last_turn);
            last_turn = t;
            if (notice_at == 0 && notice_shown()) notice_at = t;
            // The turns after the notice came carry its paint; a few more make sure of it.
            if (notice_at != 0 && t - notice_at > 0.03) {
                end_at = t;
                loop.quit();
            }
        });
        QTimer give_up;
        give_up.setSingleShot(true);
        QObject::connect(&give_up, &QTimer::timeout, &loop, &QEventLoop::quit);
        give_up.start(20000);
        turns.start();
        const double pressed_at = now_s();
        last_turn = pressed_at;
        save->click();
        loop.exec();
        out.notice_s = notice_at - pressed_at;
        out.completion_s = end_at - pressed_at;
        controller_->files().wait_for_game_writes();  // the game file's removal, off this thread
        out.ok = end_at != 0 && controller_->current_view() == QStringLiteral("home") &&
                 !QFile::exists(QDir(dir_.path()).filePath(QString::fromUtf8(SAVE_PATH)));
        return out;
    }

    // The append as completion used to make it, on this thread, on the same archive.
    double append_here_s() {
        const std::filesystem::path folder(dir_.path().toStdString());
        if (!write_file_atomically(folder / HISTORY_PATH, archive_)) return 0;
        json record = settling_record();
        const double t0 = now_s();
        const bool ok = append_history(folder, record, "2024-05-01T23:40:00");
        return ok ? now_s() - t0 : 0;
    }

    // The floor of a completion: the archive read in large pieces, written to a new file of
    // the data folder and flushed to disk, the new file then removed.
    double read_write_sync_s() {
        const std::filesystem::path folder(dir_.path().toStdString());
        if (!write_file_atomically(folder / HISTORY_PATH, archive_)) return 0;
        const std::filesystem::path copy = folder / "floor-copy";
        std::vector<char> chunk(std::size_t{1} << 20);
        const double t0 = now_s();
        const int in = ::open((folder / HISTORY_PATH).c_str(), O_RDONLY | O_CLOEXEC);
        const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok = in >= 0 && out >= 0;
        for (ssize_t n = 0; ok && (n = ::read(in, chunk.data(), chunk.size())) > 0;) ok = ::write(out, chunk.data(), static_cast<std::size_t>(n)) == n;
        ok = ok && ::fsync(out) == 0;
        const double t = now_s() - t0;
        if (in >= 0) ::close(in);
        if (out >= 0) ::close(out);
        ::unlink(copy.c_str());
        return ok ? t : 0;
    }

private:
    void run_for(double seconds) {
        QElapsedTimer t;
        t.start();
        while (static_cast<double>(t.elapsed()) < seconds * 1000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void close() {
        if (!controller_) return;
        controller_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir dir_;
    QTemporaryDir cache_;
    platform::QtScheduler qt_scheduler_;
    Services services_;
    std::string archive_;
    std::unique_ptr<MainController> controller_;
};

void BM_CompletionAt10000Games(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    const bool pictures_in_memory = state.range(1) != 0;
    Completion app(archive_text(games));
    std::vector<double> gaps, notices, completions, here, floors;
    app.show_home_once();
    for (auto _ : state) {
        state.PauseTiming();
        here.push_back(app.append_here_s());
        floors.push_back(app.read_write_sync_s());
        if (!app.open()) {
            state.SkipWithError("the settlement view did not open");
            return;
        }
        if (!pictures_in_memory) forget_decoded_pictures();
        state.ResumeTiming();
        const Completion::Figures f = app.complete();
        if (!f.ok) {
            state.SkipWithError("the game was not completed");
            return;
        }
        gaps.push_back(f.longest_gap_s);
        notices.push_back(f.notice_s);
        completions.push_back(f.completion_s);
        state.SetIterationTime(f.longest_gap_s);
    }
    const double gap_ms = median(gaps) * 1e3;
    const double worst_ms = *std::max_element(gaps.begin(), gaps.end()) * 1e3;
    const double floor_ms = median(floors) * 1e3;
    const double notice_ms = median(notices) * 1e3;
    const double ratio = floor_ms > 0 ? notice_ms / floor_ms : 0;
    state.counters["longest_gap_ms"] = gap_ms;
    state.counters["worst_gap_ms"] = worst_ms;
    state.counters["runs_over_16ms"] = static_cast<double>(
        std::count_if(gaps.begin(), gaps.end(), [](double g) { return g * 1e3 > TARGET_GAP_MS; }));
    state.counters["notice_ms"] = notice_ms;
    state.counters["completion_ms"] = median(completions) * 1e3;
    state.counters["floor_ms"] = floor_ms;
    state.counters["notice_over_floor"] = ratio;
    state.counters["append_on_ui_thread_ms"] = median(here) * 1e3;
    const bool met = worst_ms <= TARGET_GAP_MS && ratio <= TARGET_OVER_FLOOR;
    state.counters["target_met"] = met ? 1 : 0;
    state.SetLabel(std::string(worst_ms <= TARGET_GAP_MS ? "no stall over 16 ms" : "a stall OVER 16 ms") +
                   (ratio <= TARGET_OVER_FLOOR ? ", notice within 1.2x the floor" : ", notice OVER 1.2x the floor"));
}

void register_all() {
    for (const auto& [name, in_memory] : {std::pair{"CompletionLongestGap/home_picture_in_memory", 1},
                                          std::pair{"CompletionLongestGap/home_picture_from_its_copy", 0}}) {
        benchmark::RegisterBenchmark(name, BM_CompletionAt10000Games)
            ->Args({10000, in_memory})
            ->Iterations(20)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace
}  // namespace zirk::bench

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv, zirk::bench::register_all); }
