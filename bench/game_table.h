#pragma once
// What the game-screen benchmarks share: a controller over fake services and a temporary
// data folder, shown in a window of a given size with a game well under way; the press of
// a game control, the repaint of the view as it stands, the relayout after a turn; and a
// run that times a scoring action and a repaint of the unchanged view in turns.
//
// Everything is painted through the window's backing store, as on screen: a press is
// measured with the one frame that follows it, a repaint is that same frame for an
// unchanged view.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "core/actions.h"
#include "core/setup.h"
#include "platform/fakes.h"
#include "shell/main_controller.h"
#include "timing.h"

namespace zirk::bench {

struct TableGame {
    const char* mode;
    int players;
    int colours;  // coloured balls in a KOLHOZ game
};

// The games a scoring action is timed on, at every window size: the smallest and the
// largest ZIRK table, and the largest KOLHOZ one with its coloured balls.
inline constexpr TableGame SCORING_GAMES[] = {{"zirk", 2, 0}, {"zirk", 5, 0}, {"kolhoz", 5, 4}};

class GameTable : public platform::FakePlatform {
public:
    // `adjust`, when given, changes the services before the controller is made (a slower
    // disk for the game file).
    GameTable(int w, int h, const std::function<void(Services&)>& adjust = {}) {
        Services s = services_of(*this, dir_.path());
        if (adjust) adjust(s);
        controller_ = std::make_unique<MainController>(s);
        controller_->resize(w, h);
        controller_->show();
        // The window is exposed (and so painted) once its first events have gone through.
        QCoreApplication::processEvents();
        settle();
        controller_->start();
        settle();
    }
    ~GameTable() {
        controller_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    GameTable(const GameTable&) = delete;
    GameTable& operator=(const GameTable&) = delete;

    // Shows a game with long names and a full log (the view lists the newest entries, and
    // every save writes all of them), stored as the app would have stored it.
    void show_game(const TableGame& game_kind) {
        static const char* NAMES[] = {"Константин", "Александра", "Владимир", "Екатерина", "Святослав"};
        GameSetup setup = GameSetup::fresh(game_kind.mode);
        setup.players.assign(NAMES, NAMES + game_kind.players);
        setup.draw_order = setup.players;
        setup.color_balls.clear();
        for (int k = 0; k < game_kind.colours; ++k) setup.color_balls.push_back({k, 200 + 50 * k});
        StartResult started = start_game(setup, "100", clock.now(), [](std::vector<std::string>&) {});
        json game = started.record.value_or(json::object());
        for (int k = 0; k < 24; ++k) apply_action(game, k % 3 == 0 ? "next" : "plus", 0, clock.now());
        controller_->_save_state(game);
        controller_->_show_game(game);
        settle();
        repaint();
    }

    // What the event loop does after an event: the layouts, the destruction of what a
    // rebuild removed, and the paint of what changed into the window's backing store.
    void settle() {
        for (int i = 0; i < 2; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The whole window painted again, through the same path as after a rebuild.
    void repaint() {
        controller_->update();
        settle();
    }

    // A game control ("plus", "next", ...) pressed as a user would; false when the view
    // shows none. The view is rebuilt inside the press and painted by the settle after it.
    bool press(const char* key = "plus") {
        QAbstractButton* found = nullptr;
        const QString name = QStringLiteral("Game_") + QString::fromLatin1(key);
        for (QAbstractButton* b : controller_->findChildren<QAbstractButton*>(name)) {
            if (b->isVisible()) found = b;
        }
        if (found == nullptr) return false;
        found->click();
        settle();
        return true;
    }

    // A size change of the window, delivered.
    void resize(int w, int h) {
        controller_->resize(w, h);
        settle();
    }
    // The settling delay after a size change runs out: the view is laid out anew.
    void relayout() {
        scheduler.advance(MainController::GAME_LAYOUT_SETTLE_SECONDS + 0.01);
        settle();
    }

    MainController& c() { return *controller_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<MainController> controller_;
};

// Times `work` and a repaint of the view it leaves, in turns, so that whatever else the
// machine does weighs on both alike, and beside them (unless `with_write` is false) the
// crash-safe write of the game alone, which a press once waited for and now leaves to the
// writer's thread. The time reported is that of `work` (the benchmark must use manual
// time); the counters give the medians of the three, in milliseconds, and "ratio", work
// over repaint. Without the write beside them, the presses follow each other while the
// writer is still busy with the records of the earlier ones.
template <class Work>
void work_against_repaint(benchmark::State& state, GameTable& table, Work&& work, bool with_write = true) {
    std::vector<double> works, repaints, writes;
    for (auto _ : state) {
        bool ok = true;
        const double w = time_ms([&] { ok = work(); });
        if (!ok) {
            state.SkipWithError("the game view has no such control");
            return;
        }
        state.SetIterationTime(w / 1000.0);
        works.push_back(w);
        repaints.push_back(time_ms([&] { table.repaint(); }));
        if (!with_write) continue;
        json record = table.c().game_state();
        writes.push_back(time_ms([&] { table.c()._save_state(record); }));
    }
    const double work_ms = median(works), repaint_ms = median(repaints);
    state.counters["work_ms"] = work_ms;
    state.counters["repaint_ms"] = repaint_ms;
    if (with_write) state.counters["write_ms"] = median(writes);
    state.counters["ratio"] = repaint_ms > 0 ? work_ms / repaint_ms : 0.0;
    if (table.c().current_view() != QLatin1String("game")) state.SkipWithError("the game view was left");
}

// One scoring action end to end — ПЛЮС pressed, the engine, the view updated and its frame
// painted, the record handed to the game file's writer — against painting the same view
// unchanged.
inline void scoring_action_against_repaint(benchmark::State& state, GameTable& table, bool with_write = true) {
    work_against_repaint(state, table, [&] { return table.press("plus"); }, with_write);
}

}  // namespace zirk::bench
