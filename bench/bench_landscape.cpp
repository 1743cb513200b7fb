// The game view sideways (915 x 412 and 800 x 450 phones, a 960 x 600 tablet): one scoring
// action end to end (press, engine, file write, the view updated, paint) and the rebuild
// after turning the device, each against painting the same view unchanged. The ratios the
// screen should stay within: 1.0 for the action (where the write of the game file, write_ms,
// is not slower than a repaint) and 2.5 for the turn.
#include <vector>
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "game_table.h"
#include "widget_bench_main.h"

namespace zirk::bench {
namespace {

struct Window {
    int w, h;
};
constexpr Window WINDOWS[] = {{915, 412}, {800, 450}, {960, 600}};

TableGame game_of(int64_t k) { return k == 0 ? TableGame{"zirk", 5, 0} : TableGame{"kolhoz", 5, 4}; }

void BM_ScoringAction(benchmark::State& state) {
    const Window win = WINDOWS[state.range(0)];
    GameTable table(win.w, win.h);
    table.show_game(game_of(state.range(1)));
    scoring_action_against_repaint(state, table);
}

// The relayout after the device was turned from upright to this window: the rebuild once
// the size has settled, its layouts and its first paint, against a repaint of the new
// layout. The size change itself (and the repaint of the old view at the new size while
// the settling delay runs) and turning back upright happen outside the measured time.
void BM_RebuildAfterTurning(benchmark::State& state) {
    const Window win = WINDOWS[state.range(0)];
    const Window upright = win.w == 960 ? Window{600, 960} : Window{412, 915};
    GameTable table(upright.w, upright.h);
    table.show_game(game_of(state.range(1)));
    std::vector<double> rebuilds, repaints;
    for (auto _ : state) {
        table.resize(win.w, win.h);
        const double rebuild = time_ms([&] { table.relayout(); });
        state.SetIterationTime(rebuild / 1000.0);
        rebuilds.push_back(rebuild);
        repaints.push_back(time_ms([&] { table.repaint(); }));
        table.resize(upright.w, upright.h);
        table.relayout();
    }
    state.counters["work_ms"] = median(rebuilds);
    state.counters["repaint_ms"] = median(repaints);
    state.counters["ratio"] = median(repaints) > 0 ? median(rebuilds) / median(repaints) : 0.0;
    if (table.c().current_view() != QLatin1String("game")) state.SkipWithError("the game view was left");
}

void windows_and_modes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"window", "kolhoz"});
    for (int64_t w = 0; w < 3; ++w) {
        for (int64_t m = 0; m < 2; ++m) b->Args({w, m});
    }
    b->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ScoringAction)->Apply(windows_and_modes);
BENCHMARK(BM_RebuildAfterTurning)->Apply(windows_and_modes);

}  // namespace
}  // namespace zirk::bench

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv); }
