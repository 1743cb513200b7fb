// Turning the device during a game: the screen is rebuilt in the layout of the new window
// once the size has settled, the game goes on exactly as it would have upright, and an open
// dialog is swept away without its action.
#include "screens/game_layout_probe.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zirk::testing {
namespace {

// Fixture for both tests: `turn` changes the window and `press_all` plays a list of buttons by
// their labels, so a test reads as a series of sizes and presses.
class GameTurningTest : public ControllerTest {
public:
    // Resizes the window and lets the settling delay run out.
    void turn(int w, int h) {
        // Resizing alone is not enough, since the rebuild waits for the size to settle. The extra
        // 0.01 s carries the clock past the delay instead of stopping exactly on it.
        resize(w, h);
        advance(MainController::GAME_LAYOUT_SETTLE_SECONDS + 0.01);
    }
    // An ASSERT in a helper leaves only the helper: after a missing button the remaining texts are
    // skipped, but the calling test goes on with its failure recorded.
    void press_all(const std::vector<const char*>& texts) {
        for (const char* t : texts) ASSERT_TRUE(click(QString::fromUtf8(t))) << "no button " << t;
    }
};

// `layout` is the name expected at w x h, checked both before and after `presses` are made.
struct Leg {
    int w, h;
    const char* layout;
    std::vector<const char*> presses;
};

// The same presses, spread over the four layouts and back.
const std::vector<Leg> ZIRK_LEGS = {
    {412, 915, "phone portrait", {"ПЛЮС", "ДАЛЬШЕ"}},
    {915, 412, "phone landscape compact", {"ШТРАФ", "ШТРАФ", "ДАЛЬШЕ", "ZIRK"}},
    {600, 960, "tablet portrait", {"РЕВЕРС", "ПЛЮС", "ОТМЕНА", "ШТРАФ"}},
    {960, 600, "tablet landscape", {"ДАЛЬШЕ", "ZIRK", "ДАЛЬШЕ"}},
    {800, 450, "phone landscape", {"ПЛЮС", "РЕВЕРС", "ДАЛЬШЕ"}},
    {412, 915, "phone portrait", {"ОТМЕНА", "ДАЛЬШЕ", "ПЛЮС"}},
};
// A colour button is found by its whole label, price included, so these texts must agree with the
// prices given to `new_game` below: {0, 200} is "ЖЁЛТЫЙ\n200 ₽" and {2, 300} is "КРАСНЫЙ\n300 ₽".
// Each colour comes right after the press that opens the picker.
const std::vector<Leg> KOLHOZ_LEGS = {
    {412, 915, "phone portrait", {"ЦВЕТНЫЕ ШАРЫ", "КРАСНЫЙ\n300 ₽", "ДАЛЬШЕ"}},
    {960, 600, "tablet landscape", {"ПЛЮС", "ЦВЕТНЫЕ ШАРЫ", "ЖЁЛТЫЙ\n200 ₽", "ШТРАФ"}},
    {915, 412, "phone landscape compact", {"ДАЛЬШЕ", "РЕВЕРС", "ЦВЕТНЫЕ ШАРЫ", "КРАСНЫЙ\n300 ₽"}},
    {600, 960, "tablet portrait", {"ОТМЕНА", "ПЛЮС", "ДАЛЬШЕ"}},
    {800, 450, "phone landscape", {"ШТРАФ", "ДАЛЬШЕ", "ПЛЮС"}},
};

TEST_F(GameTurningTest, AGamePlayedWhileTurningEndsAsTheSameGamePlayedUpright) {
    const struct {
        const char* name;
        json record;
        const std::vector<Leg>& legs;
    } games[] = {
        {"ZIRK, 3 players", new_game("zirk", first_names(3), 100), ZIRK_LEGS},
        {"KOLHOZ, 5 players", new_game("kolhoz", first_names(5), 100, {{0, 200}, {2, 300}}), KOLHOZ_LEGS},
    };
    for (const auto& game : games) {
        SCOPED_TRACE(game.name);
        // Upright all the way.
        open_stored_game(*this, game.record, 412, 915);
        // The sizes of the legs are ignored here; only their presses count.
        for (const Leg& leg : game.legs) press_all(leg.presses);
        // Taken before `destroy`, as the second run starts over from the same record and saves to
        // the same path.
        const json upright = c().game_state();
        const auto upright_file = read_file(SAVE_PATH);
        destroy();

        // Turning between the legs.
        open_stored_game(*this, game.record, game.legs.front().w, game.legs.front().h);
        for (std::size_t k = 0; k < game.legs.size(); ++k) {
            const Leg& leg = game.legs[k];
            SCOPED_TRACE("leg " + std::to_string(k + 1) + " at " + std::to_string(leg.w) + " x " +
                         std::to_string(leg.h));
            // The window was opened at the size of the first leg, so six legs make five turns.
            if (k > 0) {
                const json before = c().game_state();
                const auto file_before = read_file(SAVE_PATH);
                // The presses of the previous leg left their sounds in the list; without clearing,
                // they would be blamed on the turn.
                sound.plays.clear();
                turn(leg.w, leg.h);
                EXPECT_EQ(c().game_state(), before) << "turning changed the game";
                EXPECT_EQ(read_file(SAVE_PATH), file_before) << "turning wrote the file";
                EXPECT_TRUE(take_sounds(*this).empty()) << "turning made a sound";
            }
            ASSERT_EQ(shown_game_layout(*this), leg.layout);
            press_all(leg.presses);
            ASSERT_EQ(shown_game_layout(*this), leg.layout) << "a press rebuilt the screen in another layout";
        }
        EXPECT_EQ(c().game_state(), upright) << "the game turned sideways ended differently";
        EXPECT_EQ(read_file(SAVE_PATH), upright_file);
        destroy();
    }
}

TEST_F(GameTurningTest, TurningSweepsAnOpenDialogAwayWithoutItsAction) {
    const struct {
        const char* name;
        int from_w, from_h, to_w, to_h;
        std::vector<const char*> open;  // presses that open the dialog
    } cases[] = {
        {"finish confirmation, upright to sideways", 412, 915, 915, 412, {"ЗАВЕРШИТЬ ИГРУ"}},
        {"finish confirmation, sideways to upright", 960, 600, 600, 960, {"ЗАВЕРШИТЬ ИГРУ"}},
        {"leave confirmation", 800, 450, 412, 915, {"Назад"}},
        {"action log", 915, 412, 960, 600, {"ДЕЙСТВИЯ"}},
        {"colour picker", 960, 600, 915, 412, {"ЦВЕТНЫЕ ШАРЫ"}},
        {"colour picker, phone", 412, 915, 800, 450, {"ЦВЕТНЫЕ ШАРЫ"}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // With "confirm_finish" off, finishing goes straight to the settlement and there is no
        // dialog to sweep. Sounds are on so that silence after the turn proves something.
        write_settings({{"ui_sounds", true}, {"game_sounds", true}, {"confirm_finish", true}});
        // Two colours are needed: with a single one the game offers a direct button and no picker.
        open_stored_game(*this, new_game("kolhoz", first_names(3), 100, {{0, 200}, {2, 300}}), k.from_w, k.from_h);
        ASSERT_TRUE(click(QStringLiteral("ПЛЮС")));
        press_all(k.open);
        // Without this check, a dialog that never opened would pass as one swept away.
        ASSERT_EQ(dialogs().size(), 1) << "the dialog did not open";
        const json before = c().game_state();
        const auto file_before = read_file(SAVE_PATH);
        sound.plays.clear();

        turn(k.to_w, k.to_h);
        EXPECT_TRUE(dialogs().isEmpty()) << "the dialog stayed over the turned screen";
        EXPECT_EQ(c().current_view(), "game") << "the dialog's action ran";
        EXPECT_EQ(c().game_state(), before);
        EXPECT_EQ(read_file(SAVE_PATH), file_before);
        EXPECT_TRUE(take_sounds(*this).empty());
        EXPECT_NE(shown_game_layout(*this), "");

        // The turned screen plays on.
        ASSERT_TRUE(click(QStringLiteral("ДАЛЬШЕ")));
        // One move on from player 0 gives 1; the fallback 0 makes a missing index fail too.
        EXPECT_EQ(read_int(c().game_state(), "current_index", 0), 1);
        destroy();
    }
}

}  // namespace
}  // namespace zirk::testing
