// The game view laid out anew after the window changes: once per burst, 0.14 s after the
// last change, only when the window moved far enough or turned, never after leaving, and
// sweeping away any open dialog without running it.
#include <QPointer>

#include <cstddef>
#include <string>
#include <vector>

#include "screens/game_test_support.h"

namespace zirk::testing {
namespace {

// The two balls in the stored record matter to the last test: with more than one configured,
// ЦВЕТНЫЕ ШАРЫ opens the picker instead of scoring at once.
class GameRelayoutTest : public ControllerTest {
protected:
    void SetUp() override {
        write_state(new_game("kolhoz", first_names(3), 100, {{0, 200}, {2, 300}}));
        start(412, 915);
        ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
        mark();
    }
    // Remembers a widget of the current build; it is gone once the view is rebuilt.
    void mark() { built = by_name(QStringLiteral("CurrentPlayerCard")); }
    // A QPointer turns null by itself when its widget is destroyed. After a rebuild this stays
    // true until mark() picks up the new card.
    bool rebuilt() const { return built.isNull(); }
    QPointer<QWidget> built;
};

struct MoveCase {
    const char* name;
    std::vector<QSize> sizes;  // one size change after another, 0.05 s apart
    bool rebuilds;
};

TEST_F(GameRelayoutTest, ABurstRebuildsOnce014SecondsAfterItsLastChange) {
    // What counts is the net distance from the last layout: 4 + 4 + 4 = 12 and 5 + 5 = 10 rebuild,
    // while 15 down and 15 back up leave 0 and do not.
    const MoveCase cases[] = {
        {"three changes adding up to 12", {{412, 911}, {412, 907}, {412, 903}}, true},
        {"one change of 5", {{412, 910}}, false},
        {"5 and 5 more in the same direction", {{412, 910}, {412, 905}}, true},
        {"there and back", {{412, 900}, {412, 915}}, false},
        {"a turn sideways", {{915, 412}}, true},
    };
    for (const MoveCase& mc : cases) {
        SCOPED_TRACE(mc.name);
        // Builds afresh at 412x915, so that each case measures its distance from the same size;
        // the long wait lets a pending relayout run out before mark().
        resize(412, 915);
        c()._show_game(c().game_state());
        pump();
        advance(1.0);
        mark();
        for (std::size_t k = 0; k < mc.sizes.size(); ++k) {
            if (k > 0) advance(0.05);
            resize(mc.sizes[k].width(), mc.sizes[k].height());
        }
        // With two changes this is 0.18 s after the first but 0.13 s after the last, so a delay
        // not restarted by the second change would already have fired. The next 0.02 s passes the
        // 0.14 s mark.
        advance(0.13);
        EXPECT_FALSE(rebuilt()) << "rebuilt before the window had settled";
        advance(0.02);
        EXPECT_EQ(rebuilt(), mc.rebuilds);
        if (mc.rebuilds) {
            EXPECT_EQ(c().last_game_viewport_size(), QSizeF(mc.sizes.back()));
            EXPECT_EQ(c().last_game_landscape(), mc.sizes.back().width() > mc.sizes.back().height());
            EXPECT_EQ(c().current_view(), "game");
            mark();
            advance(1.0);
            EXPECT_FALSE(rebuilt()) << "a burst must give a single rebuild";
        }
    }
}

TEST_F(GameRelayoutTest, LeavingBeforeTheWindowSettlesRebuildsNothing) {
    // 35 px is far enough for a rebuild, so one is due unless leaving cancels it.
    resize(412, 880);
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    ASSERT_TRUE(click(QStringLiteral("ВЫЙТИ")));
    ASSERT_EQ(c().current_view(), "home");
    advance(0.5);
    EXPECT_EQ(c().current_view(), "home");
    EXPECT_TRUE(c().game_state().empty());
    EXPECT_EQ(by_name(QStringLiteral("CurrentPlayerCard")), nullptr);
}

TEST_F(GameRelayoutTest, ADialogOpenDuringARelayoutIsGoneWithoutItsAction) {
    const json before = c().game_state();
    const char* openers[] = {"Назад", "ЗАВЕРШИТЬ ИГРУ", "ЦВЕТНЫЕ ШАРЫ"};
    int step = 0;
    for (const char* opener : openers) {
        SCOPED_TRACE(opener);
        ASSERT_TRUE(click(QString::fromUtf8(opener)));
        ASSERT_TRUE(!dialogs().isEmpty() || by_name(QStringLiteral("ColorPickerOverlay")) != nullptr);
        // Heights run 860, 915, 860, so each turn moves 55 px from the previous layout and forces
        // a rebuild.
        resize(412, ++step % 2 ? 860 : 915);
        advance(0.2);
        EXPECT_TRUE(dialogs().isEmpty());
        EXPECT_EQ(by_name(QStringLiteral("ColorPickerOverlay")), nullptr);
        EXPECT_EQ(c().current_view(), "game") << "the dialog's action ran";
        EXPECT_EQ(c().game_state(), before);
    }
    // A finish that had run would have stored "settlement" here.
    EXPECT_EQ(read_text(read_json(SAVE_PATH), "status", ""), "running");
}

}  // namespace
}  // namespace zirk::testing
