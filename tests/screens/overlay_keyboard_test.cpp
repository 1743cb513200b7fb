// Every overlay that dims a view holds the keyboard: the focus moves into its card, Tab,
// Shift+Tab and the arrows go round its buttons only, no key reaches the game under it,
// Escape and Back close it as its cancelling button would, Space and Enter press the
// focused button, and the focus comes back where it was when it closes.
#include <functional>

#include <QApplication>

#include "screens/game/game_screen.h"
#include "screens/game_test_support.h"
#include "screens/stage_widgets.h"

namespace zirk::testing {
namespace {

class OverlayKeyboard : public ControllerTest {
protected:
    void open_game(const json& record) {
        write_state(record);
        start(412, 915);
        ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
        ASSERT_EQ(c().current_view(), "game");
    }
    static QString text_of(QWidget* w) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        return b != nullptr ? b->text() : QStringLiteral("<not a button>");
    }
    QString focused() { return text_of(QApplication::focusWidget()); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &c();
        QTest::keyClick(target, k, mods);
        pump();
    }
    bool focus_in(QWidget* overlay) {
        QWidget* f = QApplication::focusWidget();
        return f != nullptr && overlay != nullptr && overlay->isAncestorOf(f);
    }
};

struct OverlayCase {
    const char* what;
    json record;
    const char* opener;         // the button whose Space opens the overlay ("" for none)
    const char* focused_first;  // a button focused before it opens when there is no opener
    std::function<void(MainController&)> open;
    QStringList buttons;  // the card's buttons in keyboard order
    QString cancel;       // the cancelling (or only) button, focused on opening
};

TEST_F(OverlayKeyboard, EveryOverlayHoldsTheKeyboardUntilItCloses) {
    const json zirk = new_game("zirk", first_names(3));
    const json kolhoz = new_game("kolhoz", first_names(3), 100, {{0, 200}, {2, 300}});
    const OverlayCase cases[] = {
        {"a message", zirk, "", "ПЛЮС", [](MainController& m) { m._toast(QStringLiteral("Проверка")); },
         {"ПОНЯТНО"}, "ПОНЯТНО"},
        {"a message with an offer", zirk, "", "ПЛЮС",
         [](MainController& m) {
             m._show_premium_offer(QStringLiteral("ИГРА СОХРАНЕНА"), QStringLiteral("Проверка"),
                                   QStringLiteral("НОВАЯ ИГРА С ТЕМИ ЖЕ"), [] { ADD_FAILURE() << "a key took the offer"; },
                                   QStringLiteral("ГОТОВО"));
         },
         {"НОВАЯ ИГРА С ТЕМИ ЖЕ", "ГОТОВО"}, "ГОТОВО"},
        {"the finishing confirmation", zirk, "ЗАВЕРШИТЬ ИГРУ", "", nullptr, {"ОТМЕНА", "ЗАВЕРШИТЬ"}, "ОТМЕНА"},
        {"the leaving confirmation", zirk, "", "ШТРАФ",
         [](MainController& m) { m.game_screen()._confirm_leave_game(); }, {"ОТМЕНА", "ВЫЙТИ"}, "ОТМЕНА"},
        {"the action log", zirk, "ДЕЙСТВИЯ", "", nullptr, {"ЗАКРЫТЬ"}, "ЗАКРЫТЬ"},
        {"the colour-ball picker", kolhoz, "ЦВЕТНЫЕ ШАРЫ", "", nullptr,
         {"ЖЁЛТЫЙ\n200 ₽", "КРАСНЫЙ\n300 ₽", "ЗАКРЫТЬ"}, "ЗАКРЫТЬ"},
    };
    for (const OverlayCase& k : cases) {
        SCOPED_TRACE(k.what);
        open_game(k.record);
        const json before = c().game_state();
        const QString home_text = QString::fromUtf8(*k.opener ? k.opener : k.focused_first);
        QAbstractButton* home = nullptr;
        // Opens it from the keyboard (or with the focus resting on a game button), then
        // again after each way of closing it.
        auto open = [&] {
            home = button(home_text);
            ASSERT_NE(home, nullptr);
            focus(home);
            if (*k.opener) {
                key(Qt::Key_Space);
            } else {
                k.open(c());
                pump();
            }
            ASSERT_NE(top_dialog(), nullptr) << "nothing opened";
        };
        for (Qt::Key closing : {Qt::Key_Escape, Qt::Key_Back, Qt::Key_Space, Qt::Key_Return}) {
            open();
            DialogOverlay* overlay = top_dialog();
            ASSERT_NE(overlay, nullptr);
            EXPECT_TRUE(focus_in(overlay)) << "the focus stayed under the dim";
            EXPECT_EQ(focused(), k.cancel);

            // Round the card both ways, from the cancelling button.
            const int n = static_cast<int>(k.buttons.size());
            const int from = static_cast<int>(k.buttons.indexOf(k.cancel));
            for (int step = 1; step <= n + 1; ++step) {
                key(Qt::Key_Tab);
                EXPECT_EQ(focused(), k.buttons.at((from + step) % n)) << "Tab " << step;
            }
            for (int step = 1; step <= n + 1; ++step) key(Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(focused(), k.cancel) << "Shift+Tab";
            for (Qt::Key arrow : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left}) {
                key(arrow);
                EXPECT_TRUE(focus_in(overlay)) << "an arrow key took the focus under the dim";
            }
            // A focus put under the dim by other means is taken back to the card.
            if (QAbstractButton* plus = button(QStringLiteral("ПЛЮС"))) plus->setFocus(Qt::OtherFocusReason);
            pump();
            EXPECT_TRUE(focus_in(overlay)) << "the focus could be moved under the dim";
            while (focused() != k.cancel && focus_in(overlay)) key(Qt::Key_Tab);

            key(closing);
            EXPECT_TRUE(dialogs().isEmpty()) << "key " << closing << " did not close it";
            EXPECT_EQ(c().current_view(), "game");
            EXPECT_EQ(c().game_state(), before) << "a key reached the game under the overlay";
            EXPECT_EQ(QApplication::focusWidget(), home) << "the focus did not come back";
        }
    }
}

// Enter presses the focused button: in the picker it scores the ball it is on.
TEST_F(OverlayKeyboard, EnterScoresTheBallFocusedInThePicker) {
    open_game(new_game("kolhoz", first_names(3), 100, {{0, 200}, {2, 300}}));
    QAbstractButton* multi = button(QStringLiteral("ЦВЕТНЫЕ ШАРЫ"));
    ASSERT_NE(multi, nullptr);
    focus(multi);
    key(Qt::Key_Space);
    ASSERT_NE(top_dialog(), nullptr);
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    ASSERT_EQ(focused(), "КРАСНЫЙ\n300 ₽");
    key(Qt::Key_Return);
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(balances(c().game_state()), (std::vector<Money>{300, 0, -300}));
}

// The log's list scrolls from the keyboard while the focus stays on ЗАКРЫТЬ.
TEST_F(OverlayKeyboard, TheArrowsScrollTheActionLog) {
    json record = new_game("zirk", first_names(3));
    json log = json::array();
    for (int i = 0; i < 12; ++i) {
        log.push_back({{"type", "next"}, {"text", "Ход передан " + std::to_string(i)}, {"time_text", "12:00:00"},
                       {"before", json::object()}});
    }
    record["history"] = log;
    open_game(record);
    ASSERT_TRUE(click(QStringLiteral("ДЕЙСТВИЯ")));
    auto* scroll = by_name<QScrollArea>(QStringLiteral("HistoryScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "twelve entries fit: nothing to scroll";
    key(Qt::Key_Down);
    EXPECT_GT(bar->value(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    key(Qt::Key_PageUp);
    EXPECT_LT(bar->value(), bar->maximum());
    key(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(focused(), "ЗАКРЫТЬ");
}

}  // namespace
}  // namespace zirk::testing
