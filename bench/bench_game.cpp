// One scoring action end to end — the press, the record written to disk, the game view
// rebuilt and painted — against repainting the same view unchanged; and the peak memory
// of a long game against a short one.
#include <sys/resource.h>

#include <memory>
#include <string>

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "core/setup.h"
#include "platform/fakes.h"
#include "screens/main_controller.h"
#include "storage/data_files.h"

namespace zirk {
namespace {

struct Game {
    const char* mode;
    int players;
    int colours;
};

constexpr Game GAMES[] = {{"zirk", 2, 0}, {"zirk", 5, 0}, {"kolhoz", 5, 4}};

json new_record(const Game& game) {
    static const char* NAMES[] = {"Аня", "Борис", "Вика", "Гоша", "Дима"};
    GameSetup setup = GameSetup::fresh(game.mode);
    setup.players.assign(NAMES, NAMES + game.players);
    setup.draw_order = setup.players;
    setup.color_balls.clear();
    for (int k = 0; k < game.colours; ++k) setup.color_balls.push_back({k, 200 + 50 * k});
    const Now now{1714564800.0, "12:00:00", "2024-05-01T12:00:00"};
    StartResult started = start_game(setup, "100", now, [](std::vector<std::string>&) {});
    return started.record.value_or(json::object());
}

// A controller on a phone window over fake services and a fresh data folder.
class Table : public platform::FakePlatform {
public:
    explicit Table(const Game& game) {
        services_ = services_of(*this, dir_.path());
        controller_ = std::make_unique<MainController>(services_);
        controller_->resize(412, 915);
        controller_->show();
        controller_->start();
        json record = new_record(game);
        save_state(dir_.path().toStdString(), record);
        controller_->_show_game(record);
        settle();
        // A full log: every rebuild lists 20 entries' worth of record.
        for (int k = 0; k < 20; ++k) press();
    }

    // Lets the view lay itself out and destroys what the last rebuild removed.
    void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ПЛЮС, pressed as a user would; the view is rebuilt inside the press.
    void press() {
        QPushButton* plus = nullptr;
        for (QPushButton* b : controller_->findChildren<QPushButton*>(QStringLiteral("Game_plus"))) {
            if (b->isVisible()) plus = b;
        }
        if (plus != nullptr) plus->click();
        settle();
    }

    void paint() { benchmark::DoNotOptimize(controller_->grab()); }

    MainController& controller() { return *controller_; }

private:
    QTemporaryDir dir_;
    Services services_;
    std::unique_ptr<MainController> controller_;
};

void BM_ScoringActionEndToEnd(benchmark::State& state) {
    Table table(GAMES[state.range(0)]);
    for (auto _ : state) {
        table.press();
        table.paint();
    }
    state.counters["history"] = static_cast<double>(read_array(table.controller().game_state, "history").size());
}

void BM_RepaintUnchanged(benchmark::State& state) {
    Table table(GAMES[state.range(0)]);
    for (auto _ : state) table.paint();
}

long peak_rss_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak memory after 2 000 actions less the peak after the first 20, in kB.
void BM_PeakMemoryOfALongGame(benchmark::State& state) {
    for (auto _ : state) {
        Table table(GAMES[state.range(0)]);
        for (int k = 0; k < 20; ++k) {
            table.press();
            table.paint();
        }
        const long after_20 = peak_rss_kb();
        for (int k = 20; k < 2000; ++k) {
            table.press();
            table.paint();
        }
        state.counters["peak_growth_kB"] = static_cast<double>(peak_rss_kb() - after_20);
    }
}

const char* game_name(int k) {
    static const char* NAMES[] = {"zirk_2", "zirk_5", "kolhoz_5_4colours"};
    return NAMES[k];
}

void register_all() {
    for (int k = 0; k < 3; ++k) {
        benchmark::RegisterBenchmark((std::string("ScoringActionEndToEnd/") + game_name(k)).c_str(),
                                     BM_ScoringActionEndToEnd)
            ->Arg(k)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark((std::string("RepaintUnchanged/") + game_name(k)).c_str(), BM_RepaintUnchanged)
            ->Arg(k)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("PeakMemoryOfALongGame/kolhoz_5_4colours", BM_PeakMemoryOfALongGame)
        ->Arg(2)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace zirk

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    zirk::register_all();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
