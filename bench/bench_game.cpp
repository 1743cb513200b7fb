// The game view on an upright phone (412 x 915): one scoring action end to end — the press,
// the view updated and painted, its record handed to the game file's writer — against
// repainting the same view unchanged (goal: at most 1.0 times; write_ms is the write the
// press leaves to the writer's thread), also over a disk whose every write takes 20 ms
// longer, the presses following each other while the writer is busy (goal: at most 1.0
// times still); and the peak memory of a long game against a short one (goal: within 2 MB).
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "storage/atomic_file.h"

#include "game_table.h"
#include "widget_bench_main.h"

namespace zirk::bench {
namespace {

void BM_ScoringActionEndToEnd(benchmark::State& state) {
    GameTable table(412, 915);
    table.show_game(SCORING_GAMES[state.range(0)]);
    scoring_action_against_repaint(state, table);
    state.counters["history"] = static_cast<double>(read_array(table.c().game_state(), "history").size());
}

// Every write of the game file 20 ms slower, as a phone's flash can take for its fsync.
constexpr auto SLOW_FSYNC = std::chrono::milliseconds(20);

void BM_ScoringActionOverASlowDisk(benchmark::State& state) {
    std::atomic<int> writes{0};
    GameTable table(412, 915, [&](Services& s) {
        s.game_file_put = [&writes](const std::filesystem::path& file, std::string_view text) {
            std::this_thread::sleep_for(SLOW_FSYNC);
            ++writes;
            return write_file_atomically(file, text);
        };
    });
    table.show_game(SCORING_GAMES[state.range(0)]);
    const int before = writes;
    scoring_action_against_repaint(state, table, false);
    table.c().files().wait_for_game_writes();
    // Of the records handed over, the writer wrote these; the rest gave way to newer ones.
    state.counters["written_per_press"] =
        static_cast<double>(writes - before) / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak memory after 2 000 actions less the peak after the first 20, in kB.
void BM_PeakMemoryOfALongGame(benchmark::State& state) {
    for (auto _ : state) {
        GameTable table(412, 915);
        table.show_game(SCORING_GAMES[state.range(0)]);
        for (int k = 0; k < 20; ++k) table.press("plus");
        const long after_20 = peak_rss_kb();
        for (int k = 20; k < 2000; ++k) table.press(k % 4 == 0 ? "next" : "plus");
        state.counters["peak_growth_kB"] = static_cast<double>(peak_rss_kb() - after_20);
    }
}

void register_all() {
    static const char* NAMES[] = {"zirk_2", "zirk_5", "kolhoz_5_4colours"};
    for (int k = 0; k < 3; ++k) {
        benchmark::RegisterBenchmark((std::string("ScoringActionEndToEnd/") + NAMES[k]).c_str(),
                                     BM_ScoringActionEndToEnd)
            ->Arg(k)
            ->UseManualTime()
            ->MinTime(2.0)
            ->Unit(benchmark::kMillisecond);
    }
    for (int k = 0; k < 3; ++k) {
        benchmark::RegisterBenchmark((std::string("ScoringActionOverASlowDisk/") + NAMES[k]).c_str(),
                                     BM_ScoringActionOverASlowDisk)
            ->Arg(k)
            ->UseManualTime()
            ->MinTime(2.0)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("PeakMemoryOfALongGame/kolhoz_5_4colours", BM_PeakMemoryOfALongGame)
        ->Arg(2)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace zirk::bench

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv, zirk::bench::register_all); }
