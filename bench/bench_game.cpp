// The game view on an upright phone (412 x 915): one scoring action end to end — the press,
// the record written to disk, the view rebuilt and painted — against repainting the same
// view unchanged (goal: at most 1.0 times, where the write is not slower than that: the
// press returns only once its record is on disk, and write_ms shows that floor); and the peak memory of a long game against a
// short one (goal: within 2 MB).
#include <sys/resource.h>

#include <string>
#include <map>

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
    benchmark::RegisterBenchmark("PeakMemoryOfALongGame/kolhoz_5_4colours", BM_PeakMemoryOfALongGame)
        ->Arg(2)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace zirk::bench

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv, zirk::bench::register_all); }
