// The game view on an upright tablet (600 x 960): one scoring action end to end (the press
// on ПЛЮС, the engine, the write of the active game file, the view updated and its frame
// painted) against painting the same view again unchanged. The goal is an action that costs
// at most a plain repaint, where the write of the game file (write_ms) is not slower.
#include "game_table.h"
#include "widget_bench_main.h"

namespace zirk::bench {
namespace {

void BM_TabletScoringAction(benchmark::State& state) {
    GameTable table(600, 960);
    table.show_game(SCORING_GAMES[state.range(0)]);
    scoring_action_against_repaint(state, table);
}

BENCHMARK(BM_TabletScoringAction)
    ->ArgName("game")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zirk::bench

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv); }
