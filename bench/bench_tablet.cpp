// The game view on an upright tablet (600 x 960): one scoring action end to end (the press
// on ПЛЮС, the engine, the write of the active game file, the rebuild of the whole view and
// the next frame painted into the window) against painting the same view again unchanged
// into the window. The goal is an action that costs at most 2.5 times a plain repaint.
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "core/actions.h"
#include "core/setup.h"
#include "platform/fakes.h"
#include "screens/main_controller.h"

using namespace zirk;

namespace {

// A controller over fakes and a temporary folder, showing a running game at 600 x 960.
class TabletGame : public platform::FakePlatform {
public:
    TabletGame(const std::string& mode, std::size_t players) {
        Services s = services_of(*this, dir_.path());
        controller_ = std::make_unique<MainController>(s);
        controller_->resize(600, 960);
        controller_->show();
        settle();
        controller_->start();
        settle();

        static const char* NAMES[] = {"Константин", "Александра", "Владимир", "Екатерина", "Святослав"};
        GameSetup setup = GameSetup::fresh(mode);
        setup.players.assign(NAMES, NAMES + players);
        setup.draw_order = setup.players;
        StartResult started = start_game(setup, "100", clock.value, [](std::vector<std::string>&) {});
        json game = started.record.value_or(json::object());
        // A log as full as it gets, as in a game well under way.
        for (int k = 0; k < 24; ++k) apply_action(game, k % 3 == 0 ? "next" : "plus", 0, clock.value);
        controller_->_show_game(game);
        settle();
    }
    ~TabletGame() {
        controller_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // One frame of the whole window, painted through its backing store as on screen.
    void repaint() {
        controller_->repaint();
        QCoreApplication::processEvents();
    }
    QAbstractButton* control(const char* key) {
        return controller_->findChild<QAbstractButton*>(QStringLiteral("Game_") + QString::fromLatin1(key));
    }
    MainController& c() { return *controller_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<MainController> controller_;
};

void run_repaint(benchmark::State& state, const std::string& mode) {
    TabletGame game(mode, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) game.repaint();
}

void run_action(benchmark::State& state, const std::string& mode) {
    TabletGame game(mode, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        QAbstractButton* plus = game.control("plus");
        if (plus == nullptr) {
            state.SkipWithError("no ПЛЮС on the tablet game view");
            break;
        }
        plus->click();
        game.settle();  // the removed view goes, the new one is laid out and painted
    }
    if (game.c().current_view != QLatin1String("game")) state.SkipWithError("the game view was left");
}

void BM_TabletRepaintUnchanged_Zirk(benchmark::State& state) { run_repaint(state, "zirk"); }
void BM_TabletScoringAction_Zirk(benchmark::State& state) { run_action(state, "zirk"); }
void BM_TabletRepaintUnchanged_Kolhoz(benchmark::State& state) { run_repaint(state, "kolhoz"); }
void BM_TabletScoringAction_Kolhoz(benchmark::State& state) { run_action(state, "kolhoz"); }

BENCHMARK(BM_TabletRepaintUnchanged_Zirk)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabletScoringAction_Zirk)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabletRepaintUnchanged_Kolhoz)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabletScoringAction_Kolhoz)->Arg(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
