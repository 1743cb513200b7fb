// The game screen sideways: one scoring action end to end (press, engine, file write,
// rebuild, paint) and the rebuild after turning the device, each against painting the same
// view unchanged. The ratios the screen should stay within: 2.5 for both.
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "core/setup.h"
#include "platform/fakes.h"
#include "screens/main_controller.h"

namespace {

using namespace zirk;

// A controller over fake services and a temporary data folder, in a window of its own.
class Bench : public platform::FakePlatform {
public:
    Bench(int w, int h) {
        Services s = services_of(*this, dir.path());
        controller = std::make_unique<MainController>(s);
        controller->resize(w, h);
        controller->show();
        // The window is exposed (and so painted) once its first events have gone through.
        QCoreApplication::processEvents();
        settle();
        controller->start();
        settle();
    }
    ~Bench() {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void show_game(const std::string& mode, std::size_t players) {
        GameSetup setup = GameSetup::fresh(mode);
        static const char* NAMES[] = {"Константин", "Александра", "Владимир", "Екатерина", "Святослав"};
        setup.players.assign(NAMES, NAMES + players);
        setup.draw_order = setup.players;
        if (mode == "kolhoz") setup.color_balls = {{0, 200}, {2, 300}};
        StartResult started = start_game(setup, "100", clock.now(), [](std::vector<std::string>&) {});
        controller->_show_game(started.record.value_or(json::object()));
        settle();
        // A log as full as a long game keeps.
        for (int k = 0; k < 20; ++k) controller->_game_action("next");
        settle();
    }

    // What the event loop does after an event: the layouts, the destruction of what a
    // rebuild removed, and the repaint of what changed into the window's backing store.
    void settle() {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The whole window painted again, through the same path as after a rebuild.
    void repaint() {
        controller->update();
        settle();
    }

    QAbstractButton* button(const char* name) {
        for (QAbstractButton* b : controller->findChildren<QAbstractButton*>(QString::fromLatin1(name))) {
            if (b->isVisible()) return b;
        }
        return nullptr;
    }

    // A size change of the window, delivered.
    void resize(int w, int h) {
        controller->resize(w, h);
        settle();
    }
    // The settling delay runs out: the game view is laid out anew for the window.
    void relayout() {
        scheduler.advance(MainController::GAME_LAYOUT_SETTLE_SECONDS + 0.01);
        settle();
    }

    QTemporaryDir dir;
    std::unique_ptr<MainController> controller;
};

struct Window {
    int w, h;
};
constexpr Window WINDOWS[] = {{915, 412}, {800, 450}, {960, 600}};

const char* mode_of(int64_t k) { return k == 0 ? "zirk" : "kolhoz"; }

// Painting the game view as it stands, at the window's size.
void BM_RepaintUnchanged(benchmark::State& state) {
    const Window win = WINDOWS[state.range(0)];
    Bench bench(win.w, win.h);
    bench.show_game(mode_of(state.range(1)), 5);
    bench.repaint();
    for (auto _ : state) bench.repaint();
}

// ПЛЮС pressed: the action, its sound, the file written, the view rebuilt and painted.
void BM_ScoringAction(benchmark::State& state) {
    const Window win = WINDOWS[state.range(0)];
    Bench bench(win.w, win.h);
    bench.show_game(mode_of(state.range(1)), 5);
    bench.repaint();
    for (auto _ : state) {
        QAbstractButton* plus = bench.button("Game_plus");
        if (plus == nullptr) {
            state.SkipWithError("no ПЛЮС on the game screen");
            break;
        }
        plus->click();
        bench.settle();
    }
}

// The relayout after the device was turned from upright to this window: the rebuild once the
// size has settled, its layouts and its first paint. The size change itself (and the
// repaint of the old view at the new size while the settling delay runs) and turning back
// upright happen outside the measured time; compare with BM_RepaintUnchanged at the same
// window.
void BM_RebuildAfterTurning(benchmark::State& state) {
    const Window win = WINDOWS[state.range(0)];
    const Window upright = win.w == 960 ? Window{600, 960} : Window{412, 915};
    Bench bench(upright.w, upright.h);
    bench.show_game(mode_of(state.range(1)), 5);
    for (auto _ : state) {
        state.PauseTiming();
        bench.resize(win.w, win.h);
        state.ResumeTiming();
        bench.relayout();
        state.PauseTiming();
        bench.resize(upright.w, upright.h);
        bench.relayout();
        state.ResumeTiming();
    }
}

void windows_and_modes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"window", "kolhoz"});
    for (int64_t w = 0; w < 3; ++w) {
        for (int64_t m = 0; m < 2; ++m) b->Args({w, m});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_RepaintUnchanged)->Apply(windows_and_modes);
BENCHMARK(BM_ScoringAction)->Apply(windows_and_modes);
BENCHMARK(BM_RebuildAfterTurning)->Apply(windows_and_modes);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
