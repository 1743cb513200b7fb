// Size changes and first openings, as the user sees them (offscreen, over fake services and
// a temporary data folder, each figure a median over the repetitions):
//  - a change to another size class (412×915 → 915×412 → 600×960 → 412×915) on home and in
//    a game, from the change to the painted frame at the new size, against a repaint of the
//    same view unchanged measured beside it (goal: within 50 ms), and the memory the process
//    keeps after the three changes (goal: at most 8 MiB more); the change's time is also
//    given in its two parts, the old view painted at the new size with its pictures
//    stretched from the copies held (`stand_in_frame_ms`) and the view's rebuild for it
//    (`rebuild_ms`);
//  - the first opening of each view, and of the action log over a game, in a run (no
//    picture decoded yet, the pictures' copies in a cache folder as the app keeps them)
//    against its later openings (goal: at most 1.2×). Each opening, the first and the later
//    ones alike, comes after a moment on home with nothing to do (HOME_MOMENT_SECONDS), as
//    a user's press does: a processor that has been idle a moment runs the same work
//    slower than one that has just run it, and an opening timed right after the same one
//    finds it still running at full speed, which no user's does (that figure is kept
//    apart, `later_hot_ms`).
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "core/setup.h"
#include "screens/game/game_screen.h"
#include "screens/stage_pictures.h"
#include "screens/stage_widgets.h"
#include "shell/main_controller.h"
#include "ui/text_warmup.h"
#include "timing.h"
#include "widget_bench_main.h"
#include "window_stage.h"

namespace zirk::bench {
namespace {

// The memory the process holds now, in MiB.
double resident_mib() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * 4096.0 / (1024.0 * 1024.0);
}

// A game of three just started, by the rule the setup starts one with.
json running_game() {
    GameSetup setup = GameSetup::fresh("zirk");
    setup.players = setup.draw_order = {"Аня", "Боря", "Вика"};
    const Now now{1714564800.0, "12:00:00", "2024-05-01T12:00:00"};
    return start_game(setup, "100", now, [](std::vector<std::string>&) {}).record.value_or(json::object());
}

struct SizeChange {
    int w, h;
};
constexpr SizeChange TURNS[] = {{915, 412}, {600, 960}, {412, 915}};

// The time of one change in its two parts.
struct ChangeParts {
    double stand_in_frame_ms = 0, rebuild_ms = 0;
};

// One change: the window's new size, the rebuild that follows it, the painted frame.
ChangeParts change_to(WindowStage& stage, SizeChange size) {
    ChangeParts parts;
    parts.stand_in_frame_ms = time_ms([&] {
        stage.controller->resize(size.w, size.h);
        stage.settle();  // the old view painted at the new size
    });
    parts.rebuild_ms = time_ms([&] {
        stage.scheduler.advance(MainController::GAME_LAYOUT_SETTLE_SECONDS);  // the rebuild
        stage.settle();  // the new view painted
    });
    return parts;
}

// Each repetition starts with no picture held, opens the view at 412×915, and turns it
// three times; the pictures' copies at the new sizes come in afterwards, off the interface
// thread, and are waited for before the memory is read. The pictures' copies are kept in a
// cache folder as the app keeps them: empty at first (`warm` 0), or already holding what an
// earlier run of the same turns left there (`warm` 1).
void size_changes(benchmark::State& state, const std::function<void(MainController&)>& show) {
    const bool warm = state.range(0) != 0;
    std::vector<double> change_ms, stand_in_ms, rebuild_ms, repaint_ms, kept_mib, sharp_ms;
    std::vector<double> per_turn[std::size(TURNS)];
    const auto turn = [&](WindowStage& stage, bool timed) {
        for (std::size_t t = 0; t < std::size(TURNS); ++t) {
            ChangeParts parts;
            const double change = time_ms([&] { parts = change_to(stage, TURNS[t]); });
            const double sharp = time_ms([&] {
                finish_stage_pictures();
                stage.settle();
            });
            const double repaint = time_ms([&] {
                stage.controller->update();
                stage.settle();
            });
            if (!timed) continue;
            change_ms.push_back(change);
            stand_in_ms.push_back(parts.stand_in_frame_ms);
            rebuild_ms.push_back(parts.rebuild_ms);
            per_turn[t].push_back(change);
            sharp_ms.push_back(sharp);
            repaint_ms.push_back(repaint);
        }
    };
    for (auto _ : state) {
        QTemporaryDir dir, cache;
        if (warm) {
            forget_decoded_pictures();
            WindowStage earlier(dir.path(), 412, 915, cache.path());
            show(*earlier.controller);
            earlier.settle_fully();
            turn(earlier, false);
        }
        forget_decoded_pictures();
        WindowStage stage(dir.path(), 412, 915, cache.path());
        show(*stage.controller);
        stage.scheduler.advance(1.0);  // the view looked at before the window turns
        stage.settle_fully();
        finish_stage_pictures();
        stage.settle_fully();
        const double before = resident_mib();
        turn(stage, true);
        stage.scheduler.run_due();
        stage.settle_fully();
        kept_mib.push_back(resident_mib() - before);
    }
    const double change = median(change_ms), repaint = median(repaint_ms);
    state.counters["change_ms"] = change;
    state.counters["repaint_ms"] = repaint;
    state.counters["change_x_repaint"] = repaint > 0 ? change / repaint : 0.0;
    state.counters["stand_in_frame_ms"] = median(stand_in_ms);
    state.counters["rebuild_ms"] = median(rebuild_ms);
    state.counters["sharp_after_ms"] = median(sharp_ms);  // the copies at the new size coming in
    state.counters["kept_MiB_after_3"] = median(kept_mib);
    for (std::size_t t = 0; t < std::size(TURNS); ++t) {
        state.counters["to_" + std::to_string(TURNS[t].w) + "x" + std::to_string(TURNS[t].h) + "_ms"] =
            median(per_turn[t]);
    }
}

void BM_HomeSizeChange(benchmark::State& state) {
    size_changes(state, [](MainController& c) { c._show_home(); });
}

void BM_GameSizeChange(benchmark::State& state) {
    size_changes(state, [](MainController& c) { c._show_game(running_game()); });
}

// `open` is what is timed; `before`, when there is one, is done first each time, untimed
// (the game the action log is opened over).
struct View {
    const char* name;
    std::function<void(MainController&)> open;
    std::function<void(MainController&)> before = {};
};

const std::vector<View>& views() {
    static const std::vector<View> VIEWS = {
        {"completed_games", [](MainController& c) { c._show_completed_history(); }},
        {"statistics", [](MainController& c) { c._show_statistics(); }},
        {"settings", [](MainController& c) { c._show_settings(); }},
        {"setup", [](MainController& c) { c._show_setup(GameMode::Zirk); }},
        {"history_copies", [](MainController& c) { c._show_history_copies(); }},
        {"game", [](MainController& c) { c._show_game(running_game()); }},
        {"action_log", [](MainController& c) { c.game_screen()._show_history_dialog(); },
         [](MainController& c) { c._show_game(running_game()); }},
    };
    return VIEWS;
}

// The moment on home before each timed opening: the interface thread waits for nothing.
constexpr double HOME_MOMENT_SECONDS = 0.2;

void a_moment_on_home() { std::this_thread::sleep_for(std::chrono::duration<double>(HOME_MOMENT_SECONDS)); }

// The start's first moments, as a user looking at home lets them pass: the scheduler's
// first second (the views' pictures prepared, the texts' warm-up begun), the pictures and
// the list of fonts read off the interface thread, then another second for the warm-up's
// slices.
void first_moments(WindowStage& stage) {
    stage.scheduler.advance(1.0);
    finish_stage_pictures();
    stage.settle_fully();
    const auto given_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!ui::TextWarmup::font_list_read() && std::chrono::steady_clock::now() < given_up) stage.settle_fully();
    stage.settle_fully();
    stage.scheduler.advance(1.0);
    stage.settle_fully();
}

// The view opened from home, to its painted frame, the first time in a run with no picture
// decoded yet and then again. `first_of_run_ms` is the first opening of the first
// repetition, the first in the process when the benchmark runs alone
// (--benchmark_filter=BM_FirstOpening/N$): what the process pays once, beyond what each
// controller pays.
void BM_FirstOpening(benchmark::State& state) {
    const View& view = views()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(view.name);
    std::vector<double> first_ms, later_ms, later_hot_ms;
    for (auto _ : state) {
        forget_decoded_pictures();
        QTemporaryDir dir, cache;
        WindowStage stage(dir.path(), 412, 915, cache.path());
        first_moments(stage);
        const auto open = [&](bool after_a_moment) {
            if (view.before) {
                view.before(*stage.controller);
                stage.settle_fully();
                finish_stage_pictures();  // the view under it looked at, its pictures in
                stage.settle_fully();
            }
            if (after_a_moment) a_moment_on_home();
            return time_ms([&] {
                view.open(*stage.controller);
                stage.settle_fully();
            });
        };
        const auto home = [&] {
            stage.controller->_show_home();
            stage.settle_fully();
        };
        first_ms.push_back(open(true));
        for (int again = 0; again < 3; ++again) {
            home();
            later_ms.push_back(open(true));
            home();
            later_hot_ms.push_back(open(false));
        }
    }
    const double first = median(first_ms), later = median(later_ms);
    state.counters["first_ms"] = first;
    state.counters["first_of_run_ms"] = first_ms.empty() ? 0.0 : first_ms.front();
    state.counters["later_ms"] = later;
    state.counters["later_hot_ms"] = median(later_hot_ms);
    state.counters["first_x_later"] = later > 0 ? first / later : 0.0;
}

void register_benchmarks() {
    for (auto* b : {benchmark::RegisterBenchmark("BM_HomeSizeChange", BM_HomeSizeChange),
                    benchmark::RegisterBenchmark("BM_GameSizeChange", BM_GameSizeChange)}) {
        b->ArgName("warm")->Arg(0)->Arg(1)->Iterations(9)->Unit(benchmark::kMillisecond);
    }
    auto* first = benchmark::RegisterBenchmark("BM_FirstOpening", BM_FirstOpening);
    for (std::size_t i = 0; i < views().size(); ++i) first->Arg(static_cast<long>(i));
    first->Iterations(9)->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace zirk::bench

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv, zirk::bench::register_benchmarks); }
