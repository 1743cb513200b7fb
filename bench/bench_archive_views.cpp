// Opening the completed-games screen and the players' statistics over large archives, as the
// player feels it: from the press to the first panels painted, the longest time the
// interface thread is kept from its events meanwhile (the longest stall: a press, a frame,
// the back arrow wait that long at worst), and the memory the opening takes at its peak. The
// views read the archive's summary in the cache folder, kept there by the completions and
// made by an earlier opening; the opening that has to make it first (no summary yet) is
// timed too. Each figure is the median of the runs, beside a floor measured the same way in
// the same run: the same view over an archive of one game. Cases: 1 000 and 10 000 copies of
// the largest record the app writes (the archive of a player of many years), 100 000 and a
// million short games, and a 2 GB file. Offscreen, over fake platform services and
// temporary data and cache folders. Beside them, the two other readers of the summary: the
// start-up check of a game left in its settlement, and the completion that keeps the
// summary up to date. And the view left and opened again at once while the read that makes
// the summary runs (the longest stall of the presses and the rounds until it shows the
// archive), beside the same over the archive of one game. And the app closed while a view
// reads (BM_CloseDuringRead): the controller's end, which waits for the reads still
// running, at moments spread over the read and while the read waits for a completion's
// update of the summary, beside the same end once the view shows the archive.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "archive_fixture.h"
#include "platform/fakes.h"
#include "screens/background_read.h"
#include "shell/main_controller.h"
#include "storage/archive_summary.h"
#include "storage/completion_summary.h"
#include "storage/data_files.h"
#include "timing.h"
#include "widget_bench_main.h"

namespace {

namespace fs = std::filesystem;
using zirk::bench::median;

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An archive of `games` short games (two to four players, their settlement, a short log),
// written as the app writes it, then, for `sparse_bytes`, grown to that size with a hole.
void write_archive(const fs::path& file, long games, long sparse_bytes = 0) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    static const char* names[] = {"Иван", "Пётр", "Анна", "Сергей"};
    out << "[\n";
    for (long i = 0; i < games; ++i) {
        if (i > 0) out << ",\n";
        const int players = 2 + static_cast<int>(i % 3);
        out << "  {\n    \"app_data_id\": \"ZIRK_DEDORA_LOCAL_V1\",\n    \"completed_at\": \"2024-05-"
            << 10 + i % 18 << "T21:" << 10 + i % 50 << ":00\",\n    \"created_at\": \"2024-05-01T20:00:00." << i
            << "\",\n    \"history\": [{\"type\": \"plus\", \"text\": \"Иван: ПЛЮС +100 ₽\"}],\n    \"mode\": \""
            << (i % 3 ? "zirk" : "kolhoz") << "\",\n    \"players\": [";
        for (int k = 0; k < players; ++k) {
            out << (k ? ", " : "") << "{\"name\": \"" << names[k] << (i % 7) << "\", \"balance\": " << (k ? -100 : 100 * (players - 1))
                << "}";
        }
        out << "],\n    \"settlement\": [{\"from\": \"" << names[1] << "\", \"to\": \"" << names[0]
            << "\", \"amount\": 100}],\n    \"status\": \"completed\"\n  }";
    }
    out << "\n]";
    out.close();
    if (sparse_bytes > 0) fs::resize_file(file, static_cast<std::uintmax_t>(sparse_bytes));
}

// An archive of `games` copies of the largest record the app writes.
void write_full_archive(const fs::path& file, int games) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << zirk::bench::archive_text(games);
}

// The peak memory of the process since the last reset_peak(), and now, in MiB.
double memory_mib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size())) / 1024.0;
    }
    return 0;
}
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Stage : public zirk::platform::FakePlatform {
    Stage(const QString& data_dir, const QString& cache_dir) {
        services = zirk::services_of(*this, data_dir);
        services.cache_dir = cache_dir;
        controller = std::make_unique<zirk::MainController>(services);
        controller->resize(412, 915);
        controller->show();
        QCoreApplication::processEvents();
        controller->start();
        QCoreApplication::processEvents();
    }
    zirk::Services services;
    std::unique_ptr<zirk::MainController> controller;
};

struct Opening {
    double first_panels_ms = 0;  // from the press to the view with its first panels painted
    double longest_stall_ms = 0; // the longest round of events meanwhile
    double peak_growth_mib = 0;  // the peak memory meanwhile less the memory before the press
};

// Presses one after another, a round of events after each, then runs the event loop round by
// round until `ready` says the view's panels are there and they have been painted, timing
// each press and each round.
template <class Ready>
Opening press_and_wait(Stage& stage, const std::vector<std::function<void()>>& presses, Ready ready) {
    Opening o;
    QCoreApplication::processEvents();
    const double before_mib = memory_mib("VmRSS");
    reset_peak();
    QEventLoop loop;
    const auto round = [&] {
        const double begun = now_ms();
        loop.processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        o.longest_stall_ms = std::max(o.longest_stall_ms, now_ms() - begun);
    };
    const double pressed = now_ms();
    for (std::size_t i = 0; i < presses.size(); ++i) {
        if (i > 0) round();
        const double begun = now_ms();
        presses[i]();
        o.longest_stall_ms = std::max(o.longest_stall_ms, now_ms() - begun);
    }
    for (;;) {
        round();
        if (zirk::BackgroundRead::running() == 0 && ready(*stage.controller)) break;
        if (now_ms() - pressed > 120000) break;
    }
    const double paint = now_ms();
    stage.controller->repaint();
    o.longest_stall_ms = std::max(o.longest_stall_ms, now_ms() - paint);
    o.first_panels_ms = now_ms() - pressed;
    o.peak_growth_mib = memory_mib("VmHWM") - before_mib;
    return o;
}

template <class Ready>
Opening open_view(Stage& stage, void (zirk::MainController::*show)(), Ready ready) {
    return press_and_wait(stage, {[&] { (stage.controller.get()->*show)(); }}, ready);
}

// The view opened, left for the home screen and opened again at once, while its first read
// runs: the figure is the longest stall of the three presses and the rounds until the view
// opened again has its first panels painted.
template <class Ready>
Opening reopen_view(Stage& stage, void (zirk::MainController::*show)(), Ready ready) {
    zirk::MainController& c = *stage.controller;
    return press_and_wait(stage, {[&] { (c.*show)(); }, [&] { c._show_home(); }, [&] { (c.*show)(); }}, ready);
}

bool history_ready(zirk::MainController& c) {
    QWidget* list = c.findChild<QWidget*>(QStringLiteral("HistoryList"));
    return list != nullptr && list->property("built_panels").toInt() > 0;
}

bool statistics_ready(zirk::MainController& c) {
    return c.findChild<QWidget*>(QStringLiteral("StatisticsGames")) != nullptr;
}

struct ArchiveCase {
    const char* name;
    long games;
    bool full_records;  // copies of the largest record, else short games
    long sparse_bytes;
};

struct Measured {
    std::vector<double> first, stall, memory;
    void add(const Opening& o) {
        first.push_back(o.first_panels_ms);
        stall.push_back(o.longest_stall_ms);
        memory.push_back(o.peak_growth_mib);
    }
    void report(benchmark::State& state, const std::string& prefix) const {
        state.counters[prefix + "first_panels_ms"] = median(first);
        state.counters[prefix + "longest_stall_ms"] = median(stall);
        state.counters[prefix + "peak_growth_MiB"] = median(memory);
    }
};

void run_case(benchmark::State& state, const ArchiveCase& k, bool statistics) {
    QTemporaryDir big, small, big_cache, small_cache;
    const fs::path big_archive = fs::path(big.path().toStdString()) / zirk::HISTORY_PATH;
    if (k.full_records) {
        write_full_archive(big_archive, static_cast<int>(k.games));
    } else {
        write_archive(big_archive, k.games, k.sparse_bytes);
    }
    write_archive(fs::path(small.path().toStdString()) / zirk::HISTORY_PATH, 1);
    const fs::path big_summary = fs::path(big_cache.path().toStdString()) / zirk::ARCHIVE_SUMMARY_NAME;
    const auto show = statistics ? &zirk::MainController::_show_statistics : &zirk::MainController::_show_completed_history;
    const auto ready = statistics ? statistics_ready : history_ready;
    Measured kept, floor, first_ever, reopened, floor_reopened;
    for (auto _ : state) {
        {
            Stage stage(small.path(), small_cache.path());
            floor.add(open_view(stage, show, ready));
            floor_reopened.add(reopen_view(stage, show, ready));
        }
        std::error_code gone;
        if (first_ever.first.empty()) {
            // The first opening ever: no summary yet, the archive is walked and summed up.
            fs::remove(big_summary, gone);
            Stage stage(big.path(), big_cache.path());
            first_ever.add(open_view(stage, show, ready));
        }
        {
            Stage stage(big.path(), big_cache.path());
            kept.add(open_view(stage, show, ready));
        }
        // Left and opened again during the longest read there is: the one that makes the summary.
        fs::remove(big_summary, gone);
        Stage stage(big.path(), big_cache.path());
        reopened.add(reopen_view(stage, show, ready));
    }
    kept.report(state, "");
    floor.report(state, "floor_");
    first_ever.report(state, "no_summary_");
    reopened.report(state, "reopened_");
    floor_reopened.report(state, "floor_reopened_");
    state.counters["games"] = static_cast<double>(k.games);
}

// The check at start-up of a game left in its settlement: whether the archive holds it
// already, for a game it does not hold (every entry of the summary is looked at), with the
// summary there, beside the same check over an archive of one game; and once without a
// summary (the first start after the cache folder was emptied), which looks at the first
// entry only and must not walk the archive.
void run_start_up_check(benchmark::State& state, const ArchiveCase& k) {
    QTemporaryDir big, small, cache;
    const fs::path big_dir(big.path().toStdString());
    const fs::path small_dir(small.path().toStdString());
    if (k.full_records) {
        write_full_archive(big_dir / zirk::HISTORY_PATH, static_cast<int>(k.games));
    } else {
        write_archive(big_dir / zirk::HISTORY_PATH, k.games);
    }
    write_archive(small_dir / zirk::HISTORY_PATH, 1);
    const fs::path big_summary = fs::path(cache.path().toStdString()) / "big.summary";
    const fs::path small_summary = fs::path(cache.path().toStdString()) / "small.summary";
    const std::string absent = "\"1999-01-01T00:00:00\"\x1fНикто";
    const double no_summary =
        zirk::bench::time_ms([&] { benchmark::DoNotOptimize(zirk::archive_holds_identity(big_dir, big_summary, absent)); });
    // The summaries as a view or the last completion left them.
    if (!zirk::summarise_archive(big_dir, big_summary) || !zirk::summarise_archive(small_dir, small_summary)) {
        state.SkipWithError("the summaries were not made");
        return;
    }
    std::vector<double> check, floor;
    for (auto _ : state) {
        floor.push_back(zirk::bench::time_ms(
            [&] { benchmark::DoNotOptimize(zirk::archive_holds_identity(small_dir, small_summary, absent)); }));
        check.push_back(zirk::bench::time_ms(
            [&] { benchmark::DoNotOptimize(zirk::archive_holds_identity(big_dir, big_summary, absent)); }));
    }
    state.counters["check_ms"] = median(check);
    state.counters["floor_check_ms"] = median(floor);
    state.counters["no_summary_check_ms"] = no_summary;
}

// What keeping the summary adds to a completion: the whole completion (the archive read,
// written and flushed, then the summary made from the one before it), beside the same
// completion over the same archive without a summary.
void run_completion(benchmark::State& state, const ArchiveCase& k) {
    QTemporaryDir data, cache;
    const fs::path dir(data.path().toStdString());
    const fs::path archive = dir / zirk::HISTORY_PATH;
    const fs::path summary = fs::path(cache.path().toStdString()) / zirk::ARCHIVE_SUMMARY_NAME;
    const std::string text = zirk::bench::archive_text(static_cast<int>(k.games));
    const auto complete = [&](const fs::path& with) {
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << text;
        if (!with.empty()) zirk::summarise_archive(dir, with);
        zirk::json game = zirk::bench::full_record();
        return zirk::bench::time_ms([&] { benchmark::DoNotOptimize(zirk::add_to_history(dir, game, {}, with)); });
    };
    std::vector<double> with, without;
    for (auto _ : state) {
        without.push_back(complete({}));
        with.push_back(complete(summary));
    }
    state.counters["completion_ms"] = median(with);
    state.counters["floor_completion_ms"] = median(without);
}

// An update of the summary under way on a thread of its own, as a completion brings it up to
// date, until let go or until `longest` passed.
class HeldUpdate {
public:
    explicit HeldUpdate(std::chrono::milliseconds longest)
        : thread_([this, longest] {
              const zirk::SummaryUpdate update;
              std::unique_lock lock(mutex_);
              held_ = true;
              changed_.notify_all();
              changed_.wait_for(lock, longest, [this] { return let_go_; });
          }) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    ~HeldUpdate() {
        const std::lock_guard lock(mutex_);
        let_go_ = true;
        changed_.notify_all();
    }
    HeldUpdate(const HeldUpdate&) = delete;
    HeldUpdate& operator=(const HeldUpdate&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, let_go_ = false;
    std::jthread thread_;  // last: it goes first
};

// The app closed while the view's read runs: the view opened, the events run for a share of
// the time its read takes, then the controller's end timed (it asks the reads to stop and
// waits for them). The shares spread over the read (its start, a quarter, a half, three
// quarters); beside them the end while the read waits for an update of the summary that
// would last a second, and the floor: the same end once the view shows the archive.
void run_close(benchmark::State& state, const ArchiveCase& k, bool statistics) {
    QTemporaryDir data, cache;
    const fs::path archive = fs::path(data.path().toStdString()) / zirk::HISTORY_PATH;
    if (k.full_records) {
        write_full_archive(archive, static_cast<int>(k.games));
    } else {
        write_archive(archive, k.games);
    }
    const auto show = statistics ? &zirk::MainController::_show_statistics : &zirk::MainController::_show_completed_history;
    const auto ready = statistics ? statistics_ready : history_ready;
    double read_ms = 0;
    {
        Stage stage(data.path(), cache.path());  // makes the summary
        open_view(stage, show, ready);
    }
    {
        Stage stage(data.path(), cache.path());
        read_ms = open_view(stage, show, ready).first_panels_ms;
    }
    const auto close = [](Stage& stage) { return zirk::bench::time_ms([&] { stage.controller.reset(); }); };
    std::vector<double> during, waiting, floor;
    for (auto _ : state) {
        {
            Stage stage(data.path(), cache.path());
            open_view(stage, show, ready);
            floor.push_back(close(stage));
        }
        for (const double share : {0.0, 0.25, 0.5, 0.75}) {
            Stage stage(data.path(), cache.path());
            const double pressed = now_ms();
            (stage.controller.get()->*show)();
            while (now_ms() - pressed < share * read_ms) QCoreApplication::processEvents();
            during.push_back(close(stage));
        }
        {
            Stage stage(data.path(), cache.path());
            const HeldUpdate held(std::chrono::seconds(1));
            (stage.controller.get()->*show)();
            QCoreApplication::processEvents();
            waiting.push_back(close(stage));
        }
    }
    state.counters["read_ms"] = read_ms;
    state.counters["close_during_read_ms"] = median(during);
    state.counters["worst_close_during_read_ms"] = *std::max_element(during.begin(), during.end());
    state.counters["close_waiting_for_update_ms"] = median(waiting);
    state.counters["floor_close_ms"] = median(floor);
}

const ArchiveCase CASES[] = {
    {"1k_full_games", 1000, true, 0},
    {"10k_full_games", 10000, true, 0},
    {"100k_games", 100000, false, 0},
    {"1M_games", 1000000, false, 0},
    {"2GB_sparse", 1000, false, 2L << 30},
};

void register_cases() {
    for (const ArchiveCase& k : CASES) {
        for (const bool statistics : {false, true}) {
            const std::string name = std::string(statistics ? "BM_OpenStatistics/" : "BM_OpenCompletedGames/") + k.name;
            benchmark::RegisterBenchmark(name.c_str(), [k, statistics](benchmark::State& s) { run_case(s, k, statistics); })
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        }
        if (k.sparse_bytes == 0 && k.games <= 100000) {
            const std::string name = std::string("BM_StartUpCheck/") + k.name;
            benchmark::RegisterBenchmark(name.c_str(), [k](benchmark::State& s) { run_start_up_check(s, k); })
                ->Iterations(9)
                ->Unit(benchmark::kMillisecond);
        }
        if (k.sparse_bytes == 0 && k.games >= 10000 && (k.full_records || k.games >= 1000000)) {
            for (const bool statistics : {false, true}) {
                const std::string name =
                    std::string(statistics ? "BM_CloseDuringRead/Statistics/" : "BM_CloseDuringRead/CompletedGames/") + k.name;
                benchmark::RegisterBenchmark(name.c_str(), [k, statistics](benchmark::State& s) { run_close(s, k, statistics); })
                    ->Iterations(k.full_records ? 5 : 3)
                    ->Unit(benchmark::kMillisecond);
            }
        }
        if (k.full_records) {
            const std::string name = std::string("BM_CompletionWithSummary/") + k.name;
            benchmark::RegisterBenchmark(name.c_str(), [k](benchmark::State& s) { run_completion(s, k); })
                ->Iterations(7)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv, register_cases); }
