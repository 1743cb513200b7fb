// A finger on a touch screen, on the longest views: a drag that starts on a button scrolls
// the view (and goes on as a flick) without pressing the button, a tap presses at once, a
// touch on a flick only stops it, and the wheel scrolls as before.
#include <functional>
#include <string>
#include <vector>

#include <QPointingDevice>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>

#include "screens/support/controller_fixture.h"

#include "../../tools/screenshots/sample_games.h"
#include "core/settlement.h"
#include "ui/widgets.h"

namespace zirk::testing {
namespace {

const std::vector<std::string> FIVE{"Константин", "Александра", "Владимир", "Екатерина", "Святослав"};

json archive_of_games(int count) {
    json archive = json::array();
    for (int i = 0; i < count; ++i) {
        archive.push_back(samples::completed_game(i % 2 ? "kolhoz" : "zirk", FIVE, 9 + i,
                                                  "2024-05-" + std::to_string(10 + i) + "T22:00:00", i));
    }
    return archive;
}

json five_player_settlement() {
    json game = samples::running_game("zirk", FIVE, 23);
    for (int guard = 0; guard < 8 && read_int(game, "bank", 0) != 0; ++guard)
        apply_action(game, "zirk", 0, samples::sample_now("2024-05-01T21:00:00"));
    finish_game(game);
    return game;
}

class FingerScroll : public ControllerTest {
protected:
    QPointingDevice* finger() {
        static QPointingDevice* device = QTest::createTouchDevice();
        return device;
    }
    QWindow* window() { return c().windowHandle(); }
    QPoint in_window(QWidget* w, QPoint p) { return w->mapTo(&c(), p); }

    QScrollArea* scroll() { return c().current_scroll(); }
    int value() { return scroll()->verticalScrollBar()->value(); }
    int ui_clicks() {
        int n = 0;
        for (const auto& play : sound.plays) n += play.channel == platform::SoundChannel::Ui ? 1 : 0;
        return n;
    }

    // A widget of type T whose middle is well inside the viewport, the nearest to its middle.
    template <class T>
    T* in_view() {
        QWidget* viewport = scroll()->viewport();
        const QRect view = viewport->rect().adjusted(0, 20, 0, -20);
        T* best = nullptr;
        int best_off = 1 << 30;
        for (T* w : all<T>()) {
            if (!w->isEnabled() || !viewport->isAncestorOf(w)) continue;
            const QPoint middle = w->mapTo(viewport, w->rect().center());
            if (!view.contains(middle)) continue;
            const int off = std::abs(middle.y() - view.center().y());
            if (off < best_off) {
                best = w;
                best_off = off;
            }
        }
        return best;
    }
    // What a finger could press there: a button, else a field.
    QWidget* pressable_in_view() {
        if (QWidget* b = in_view<ui::KitButton>()) return b;
        return in_view<QLineEdit>();
    }

    // A finger put down at `from` (window coordinates) and moved by `dy` in `steps` even steps,
    // `ms` apart; lifted unless `lift` is false.
    void drag(QPoint from, int dy, int steps = 12, int ms = 12, bool lift = true) {
        QTest::touchEvent(window(), finger()).press(0, from);
        pump();
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(ms);
            QTest::touchEvent(window(), finger()).move(0, from + QPoint(0, dy * i / steps));
        }
        if (lift) QTest::touchEvent(window(), finger()).release(0, from + QPoint(0, dy));
        pump();
    }
    void tap(QPoint at) {
        QTest::touchEvent(window(), finger()).press(0, at);
        QTest::touchEvent(window(), finger()).release(0, at);
        pump();
    }
    bool settles() {
        return QTest::qWaitFor([this] { return QScroller::scroller(scroll()->viewport())->state() == QScroller::Inactive; },
                               5000);
    }
};

TEST_F(FingerScroll, TheLongestViewsFollowAFingerAndATapStillPresses) {
    const struct {
        const char* view;
        std::function<void(FingerScroll&)> open;
    } cases[] = {
        {"setup",
         [](FingerScroll& t) {
             t.start(915, 412);  // a phone on its side: the rows run off the screen
             t.c()._show_setup(GameMode::Zirk);
             t.pump();
             for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.click(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")));
         }},
        {"settlement",
         [](FingerScroll& t) {
             t.write_state(five_player_settlement());
             t.start(915, 412);
         }},
        {"history",
         [](FingerScroll& t) {
             t.write_file(HISTORY_PATH, archive_of_games(8).dump(2));
             t.start(915, 412);
             t.c()._show_completed_history();
         }},
        {"statistics",
         [](FingerScroll& t) {
             t.write_file(HISTORY_PATH, archive_of_games(8).dump(2));
             t.start(915, 412);
             t.c()._show_completed_history();
             t.pump();
             ASSERT_TRUE(t.click(QStringLiteral("СТАТИСТИКА ИГРОКОВ")));
         }},
    };
    for (const auto& c_ : cases) {
        SCOPED_TRACE(c_.view);
        c_.open(*this);
        run_due();
        ASSERT_EQ(c().current_view(), QString::fromLatin1(c_.view));
        ASSERT_NE(scroll(), nullptr);
        QScrollBar* bar = scroll()->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 150) << "the view is too short to show scrolling";

        // A drag up that starts on a button: the view follows the finger, the button is not
        // pressed, nothing is clicked.
        QWidget* start_on = pressable_in_view();
        ASSERT_NE(start_on, nullptr);
        auto* start_button = qobject_cast<QAbstractButton*>(start_on);
        const QPoint from = in_window(start_on, start_on->rect().center());
        const int clicks_before = ui_clicks();
        QWidget* focus_before = QApplication::focusWidget();
        drag(from, -120, 12, 12, /*lift=*/false);
        EXPECT_GE(value(), 80) << "the view did not follow the finger";
        if (start_button != nullptr) {
            EXPECT_FALSE(start_button->isDown()) << "the button under the finger shows pressed";
        }
        EXPECT_EQ(QApplication::focusWidget(), focus_before) << "the drag moved the focus";
        QTest::touchEvent(window(), finger()).release(0, from + QPoint(0, -120));
        pump();
        const int at_lift = value();
        // Lifted while moving: the view goes on by itself (a flick) and comes to rest.
        EXPECT_TRUE(settles());
        EXPECT_TRUE(value() > at_lift || value() == bar->maximum()) << "no flick: " << at_lift << " → " << value();
        EXPECT_EQ(ui_clicks(), clicks_before) << "a drag pressed a button";
        EXPECT_EQ(c().current_view(), QString::fromLatin1(c_.view));

        // A fast flick, and a finger put on it while it runs: it stops, and nothing is pressed.
        bar->setValue(0);
        pump();
        drag(in_window(scroll()->viewport(), scroll()->viewport()->rect().center()), -120, 4, 8);
        ASSERT_EQ(QScroller::scroller(scroll()->viewport())->state(), QScroller::Scrolling);
        tap(in_window(scroll()->viewport(), scroll()->viewport()->rect().center()));
        EXPECT_TRUE(settles());
        EXPECT_EQ(ui_clicks(), clicks_before) << "a touch that stopped a flick pressed a button";

        // The wheel scrolls as it did.
        bar->setValue(0);
        pump();
        const QPoint middle = scroll()->viewport()->rect().center();
        QWheelEvent wheel(middle, scroll()->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll()->viewport(), &wheel);
        pump();
        EXPECT_GT(value(), 0) << "the wheel no longer scrolls";

        // A tap on a button (at the top of the view, else at its end) presses it at once,
        // with its click.
        ui::KitButton* tapped = nullptr;
        for (const int at : {0, bar->maximum()}) {
            bar->setValue(at);
            pump();
            if ((tapped = in_view<ui::KitButton>()) != nullptr) break;
        }
        ASSERT_NE(tapped, nullptr);
        bool pressed = false;
        QObject::connect(tapped, &QAbstractButton::clicked, tapped, [&pressed] { pressed = true; });
        tap(in_window(tapped, tapped->rect().center()));
        EXPECT_TRUE(pressed) << "a tap did not press " << tapped->text().toStdString();
        EXPECT_EQ(ui_clicks(), clicks_before + 1);
        destroy();
        sound.plays.clear();
        QFile::remove(path_of(SAVE_PATH));
        QFile::remove(path_of(HISTORY_PATH));
    }
}

}  // namespace
}  // namespace zirk::testing
