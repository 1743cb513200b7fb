// The game screen played through real presses on a real controller: every scoring
// control, undo to the bottom, a restart after every step, leaving, finishing with and
// without the confirmation, the bank dialog, damaged and odd records.
#include <deque>
#include <limits>
#include <random>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <QScrollArea>

#include "screens/game_test_support.h"

namespace zirk::testing {
namespace {

// The helpers are public because play_steps(), a free function, calls them through a reference to
// the fixture.
class GameScreenTest : public ControllerTest {
public:
    // Stores the game, starts the app and resumes it through the resume screen.
    void open(const json& record, int w = 412, int h = 915) {
        // The record has to be on disk before start(), since the app offers the resume screen for
        // a game it finds stored.
        write_state(record);
        start(w, h);
        ASSERT_EQ(c().current_view(), "resume");
        ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
        ASSERT_EQ(c().current_view(), "game");
    }

    // A new app over the same folder: it must reopen the game exactly as it was.
    void restart_and_compare(const std::string& after) {
        // Taken as a copy, because destroy() ends the controller whose state it is compared with
        // later.
        const json before = c().game_state();
        destroy();
        start(412, 915);
        ASSERT_EQ(c().current_view(), "resume") << "after " << after;
        ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
        EXPECT_EQ(c().game_state(), before) << "the reopened game differs after " << after;
        // Drops the sounds of reopening. The undo loop in play_steps() does not clear the list
        // itself, so they would otherwise be counted with the next ОТМЕНА.
        sound.plays.clear();
    }

    // An ASSERT in a helper returns from the helper alone; the calling test carries on with its
    // next line after a missing button.
    void press(const QString& text) {
        ASSERT_TRUE(click(text)) << "no button " << text.toStdString();
    }
};

// One action and what it must leave behind. It may take several presses, as a colour choice does
// (ЦВЕТНЫЕ ШАРЫ, then the ball), but it must add exactly one history entry, because play_steps()
// expects k + 1 entries after step k and one ОТМЕНА per step on the way back.
struct Step {
    std::vector<const char*> presses;
    std::vector<Money> balances;
    Money bank;
    Money current;
    Money direction;
    std::vector<std::string> sounds;
};

void play_steps(GameScreenTest& t, const json& record, const std::vector<Step>& steps);

TEST_F(GameScreenTest, ZirkGameIsPlayedWrittenReopenedAndUndoneToTheBottom) {
    // The player at the table wins from the one before him in the direction of play. ПЛЮС moves
    // 100 from player 2 to player 0, and ШТРАФ puts 100 of his into the bank. ZIRK then gives
    // player 1 the bank and twice the stake from player 0: 100 + 200 = 300. After РЕВЕРС the one
    // before player 1 is player 2, so the second ПЛЮС takes its 100 there, and ДАЛЬШЕ goes from 1
    // back to 0.
    const std::vector<Step> steps = {
        {{"ПЛЮС"}, {100, 0, -100}, 0, 0, 1, {"action:plus"}},
        {{"ШТРАФ"}, {0, 0, -100}, 100, 0, 1, {"action:penalty"}},
        {{"ДАЛЬШЕ"}, {0, 0, -100}, 100, 1, 1, {"action:next"}},
        {{"ZIRK"}, {-200, 300, -100}, 0, 1, 1, {"action:zirk_color"}},
        {{"РЕВЕРС"}, {-200, 300, -100}, 0, 1, -1, {"ui"}},
        {{"ПЛЮС"}, {-200, 400, -200}, 0, 1, -1, {"action:plus"}},
        {{"ДАЛЬШЕ"}, {-200, 400, -200}, 0, 0, -1, {"action:next"}},
    };
    play_steps(*this, new_game("zirk", first_names(3), 100), steps);
}

TEST_F(GameScreenTest, KolhozGameIsPlayedWrittenReopenedAndUndoneToTheBottom) {
    // Here a penalty goes straight to the previous player and the bank stays at 0: ШТРАФ turns 400
    // and -400 into 300 and -300. A ball moves its own price, not the stake, so red moves 300 from
    // player 3 to player 0. After РЕВЕРС player 1 wins from player 2, first 100 by ПЛЮС, then 200
    // by the yellow ball.
    const std::vector<Step> steps = {
        {{"ПЛЮС"}, {100, 0, 0, -100}, 0, 0, 1, {"action:plus"}},
        {{"ЦВЕТНЫЕ ШАРЫ", "КРАСНЫЙ\n300 ₽"}, {400, 0, 0, -400}, 0, 0, 1, {"action:zirk_color"}},
        {{"ШТРАФ"}, {300, 0, 0, -300}, 0, 0, 1, {"action:penalty"}},
        {{"ДАЛЬШЕ"}, {300, 0, 0, -300}, 0, 1, 1, {"action:next"}},
        {{"РЕВЕРС"}, {300, 0, 0, -300}, 0, 1, -1, {"ui"}},
        {{"ПЛЮС"}, {300, 100, -100, -300}, 0, 1, -1, {"action:plus"}},
        {{"ЦВЕТНЫЕ ШАРЫ", "ЖЁЛТЫЙ\n200 ₽"}, {300, 300, -300, -300}, 0, 1, -1, {"action:zirk_color"}},
    };
    play_steps(*this, new_game("kolhoz", first_names(4), 100, {{0, 200}, {2, 300}}), steps);
}

void play_steps(GameScreenTest& t, const json& record, const std::vector<Step>& steps) {
    t.open(record);
    const std::size_t n = read_array(record, "players").size();
    // Each step is played on a game that was reopened after the step before, so a value that lives
    // in memory but is missing from the file shows up in the next step at the latest.
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Step& step = steps[k];
        const std::string what = std::string("step ") + std::to_string(k + 1) + " (" + step.presses.back() + ")";
        t.sound.plays.clear();
        for (const char* text : step.presses) t.press(QString::fromUtf8(text));
        const json& g = t.c().game_state();
        EXPECT_EQ(balances(g), step.balances) << what;
        EXPECT_EQ(read_int(g, "bank", 0), step.bank) << what;
        EXPECT_EQ(read_int(g, "current_index", 0), step.current) << what;
        EXPECT_EQ(read_int(g, "direction", 1), step.direction) << what;
        EXPECT_EQ(read_array(g, "history").size(), k + 1) << what;
        EXPECT_EQ(take_sounds(t), step.sounds) << what;
        EXPECT_TRUE(t.dialogs().isEmpty()) << "a dialog stayed open after " << what;
        // Compares the whole record, not just the fields checked above, so the save must already
        // be complete when the press returns.
        EXPECT_EQ(t.read_json(SAVE_PATH), g) << "the file does not hold the game after " << what;
        // The view shows the player now at the table.
        const std::string at_table = read_text(read_array(g, "players")[static_cast<std::size_t>(step.current)], "name", "");
        ASSERT_NE(t.by_name<QLabel>(QStringLiteral("CurrentPlayerName")), nullptr);
        EXPECT_EQ(t.by_name<QLabel>(QStringLiteral("CurrentPlayerName"))->text().toStdString(), at_table) << what;
        // Comes last in the step because it replaces the app that g was read from; the checks on g
        // have to be done by then.
        t.restart_and_compare(what);
    }

    // Undo walks back through every step; the reopened game agrees at every stage.
    for (std::size_t k = steps.size(); k-- > 0;) {
        t.press(QStringLiteral("ОТМЕНА"));
        const json& g = t.c().game_state();
        const std::vector<Money> expected = k == 0 ? std::vector<Money>(n, 0) : steps[k - 1].balances;
        EXPECT_EQ(balances(g), expected) << "undo back to step " << k;
        EXPECT_EQ(read_array(g, "history").size(), k);
        EXPECT_EQ(take_sounds(t), std::vector<std::string>{"ui"}) << "ОТМЕНА clicks and has no sound of its own";
        EXPECT_EQ(t.read_json(SAVE_PATH), g);
        t.restart_and_compare("undo to step " + std::to_string(k));
    }
    const json& g = t.c().game_state();
    EXPECT_EQ(read_int(g, "bank", 0), 0);
    EXPECT_EQ(read_int(g, "current_index", 0), 0);
    EXPECT_EQ(read_int(g, "direction", 1), 1);

    // Nothing left to undo: a message, and nothing is written.
    const auto file_before = t.read_file(SAVE_PATH);
    t.press(QStringLiteral("ОТМЕНА"));
    // The dialog is read before the file, but both belong to the same press: an empty history must
    // end in this message without a save.
    EXPECT_EQ(GameScreenTest::dialog_message(t.top_dialog()), QStringLiteral("Нет действий для отмены"));
    EXPECT_EQ(t.read_file(SAVE_PATH), file_before);
}

TEST_F(GameScreenTest, ASumBeyondTheRangeIsRefusedAndChangesNothing) {
    // The balance is 50 short of the largest value, so a win of 100 would pass the limit by 50.
    // The other player holds the exact opposite, which keeps the record's total at zero and puts
    // his loss out of range too.
    const Money huge = std::numeric_limits<Money>::max() - 50;
    json record = new_game("zirk", first_names(2), 100);
    record["players"][0]["balance"] = huge;
    record["players"][1]["balance"] = -huge;
    open(record);
    const json before = c().game_state();
    // The raw text is kept as well as the parsed state, so even a save that rewrote equal values
    // in another form would be noticed.
    const auto file_before = read_file(SAVE_PATH);

    for (const char* control : {"ПЛЮС", "ZIRK"}) {
        sound.plays.clear();
        press(QString::fromUtf8(control));
        EXPECT_EQ(dialog_message(top_dialog()), QStringLiteral("Сумма слишком велика")) << control;
        EXPECT_EQ(c().game_state(), before) << control << " changed the game";
        EXPECT_EQ(read_file(SAVE_PATH), file_before) << control << " wrote the file";
        EXPECT_TRUE(take_sounds(*this).empty()) << control << " played a sound";
        // The message has to be closed before the next control is tried, and closing it shows that
        // the screen is still usable after a refusal.
        press(QStringLiteral("ПОНЯТНО"));
    }
    EXPECT_EQ(read_array(c().game_state(), "history").size(), 0u);
}

// finishes is the outcome after any confirmation has been accepted; a refusal is expected to show
// the bank dialog instead.
struct FinishCase {
    const char* name;
    const char* mode;
    int penalties;
    bool confirm_setting;
    bool finishes;
};

TEST_F(GameScreenTest, FinishingFollowsTheSettingAndThePenaltyBank) {
    // Three penalties at a stake of 100 leave 300 in the ZIRK bank, which blocks the finish
    // whether or not the confirmation is on. The same three presses in KOLHOZ leave the bank
    // empty, because the money goes to the previous player, so that game may end.
    const FinishCase cases[] = {
        {"ZIRK, confirmation on", "zirk", 0, true, true},
        {"ZIRK, confirmation off", "zirk", 0, false, true},
        {"ZIRK with 300 in the bank", "zirk", 3, true, false},
        {"ZIRK with 300 in the bank, no confirmation", "zirk", 3, false, false},
        {"KOLHOZ after penalties", "kolhoz", 3, false, true},
    };
    for (const FinishCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        // Written before open(), so the app starts with the setting of this case.
        write_settings({{"ui_sounds", true}, {"game_sounds", true}, {"confirm_finish", fc.confirm_setting}});
        open(new_game(fc.mode, first_names(3), 100, {{0, 200}}));
        for (int k = 0; k < fc.penalties; ++k) press(QStringLiteral("ШТРАФ"));
        // Read after the penalties, which save the game themselves; any later difference can come
        // just from the finish.
        const auto file_before = read_file(SAVE_PATH);

        press(QStringLiteral("ЗАВЕРШИТЬ ИГРУ"));
        // With the confirmation on, the question comes first and the bank is checked after
        // ЗАВЕРШИТЬ. The question must be gone by then, as the refusal below expects a single
        // dialog.
        if (fc.confirm_setting) {
            ASSERT_EQ(dialogs().size(), 1);
            EXPECT_EQ(dialog_title(top_dialog()), QStringLiteral("ЗАВЕРШИТЬ ИГРУ"));
            EXPECT_EQ(dialog_message(top_dialog()),
                      QStringLiteral("Завершить текущую игру и перейти к итоговому расчёту?"));
            press(QStringLiteral("ЗАВЕРШИТЬ"));
        }
        if (fc.finishes) {
            EXPECT_EQ(c().current_view(), "settlement");
            EXPECT_EQ(read_text(read_json(SAVE_PATH), "status", ""), "settlement");
        } else {
            EXPECT_EQ(c().current_view(), "game") << "the game screen must stay";
            ASSERT_EQ(dialogs().size(), 1);
            EXPECT_EQ(dialog_title(top_dialog()), QStringLiteral("БАНК ШТРАФОВ"));
            EXPECT_EQ(dialog_message(top_dialog()),
                      QStringLiteral("В банке штрафов осталось 300 ₽.\n\nДля корректного завершения игры необходимо "
                                     "разыграть банк штрафов."));
            EXPECT_EQ(read_file(SAVE_PATH), file_before) << "a refused finish wrote the file";
            press(QStringLiteral("ВЕРНУТЬСЯ В ИГРУ"));
            EXPECT_TRUE(dialogs().isEmpty());
            EXPECT_EQ(read_int(c().game_state(), "bank", 0), 300);
        }
        destroy();
    }
}

TEST_F(GameScreenTest, CancellingTheFinishKeepsPlaying) {
    open(new_game("zirk", first_names(2)));
    const auto file_before = read_file(SAVE_PATH);
    press(QStringLiteral("ЗАВЕРШИТЬ ИГРУ"));
    press(QStringLiteral("ОТМЕНА"));
    // ОТМЕНА is the text of both the dialog's button and the undo control behind it. The history
    // is empty here, so a press that reached undo would leave its message «Нет действий для
    // отмены» open, and this check would fail.
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(c().current_view(), "game");
    EXPECT_EQ(read_file(SAVE_PATH), file_before);
    EXPECT_EQ(read_array(c().game_state(), "history").size(), 0u) << "the dialog's ОТМЕНА must not undo anything";
}

TEST_F(GameScreenTest, LeavingAsksThenGoesHomeAndTheGameResumesLater) {
    open(new_game("kolhoz", first_names(3), 100, {{0, 200}}));
    press(QStringLiteral("ПЛЮС"));
    const json played = c().game_state();
    // ПЛЮС has already saved the game, so leaving has nothing more to write and the file must stay
    // the same to the byte.
    const auto file_before = read_file(SAVE_PATH);

    ASSERT_NE(by_name(QStringLiteral("HeaderBack")), nullptr);
    click(by_name(QStringLiteral("HeaderBack")));
    EXPECT_EQ(dialog_title(top_dialog()), QStringLiteral("ВЫХОД ИЗ ИГРЫ"));
    EXPECT_EQ(dialog_message(top_dialog()),
              QStringLiteral("Текущее состояние сохранено автоматически. Выйти в главное меню?"));
    press(QStringLiteral("ОТМЕНА"));
    EXPECT_EQ(c().current_view(), "game");
    EXPECT_EQ(c().game_state(), played);

    click(by_name(QStringLiteral("HeaderBack")));
    press(QStringLiteral("ВЫЙТИ"));
    EXPECT_EQ(c().current_view(), "home");
    // Going home empties the game in memory while the file keeps it; the restart below proves that
    // the file alone is enough to resume.
    EXPECT_TRUE(c().game_state().empty());
    EXPECT_EQ(read_file(SAVE_PATH), file_before) << "leaving must not touch the stored game";
    destroy();
    start(412, 915);
    ASSERT_EQ(c().current_view(), "resume");
    press(QStringLiteral("ПРОДОЛЖИТЬ"));
    EXPECT_EQ(c().game_state(), played);
}

TEST_F(GameScreenTest, ARecordWithFewerThanTwoPlayersGoesHomeWithAMessage) {
    // Both counts below the minimum of two are tried. The record is still offered on the resume
    // screen, and it is pressing ПРОДОЛЖИТЬ that turns it down.
    for (int players : {0, 1}) {
        SCOPED_TRACE(players);
        json record = new_game("zirk", first_names(2));
        record["players"] = json::array();
        if (players == 1) record["players"].push_back({{"name", "Аня"}, {"balance", 0}});
        write_state(record);
        const auto file_before = read_file(SAVE_PATH);
        start(412, 915);
        press(QStringLiteral("ПРОДОЛЖИТЬ"));
        EXPECT_EQ(c().current_view(), "home");
        EXPECT_EQ(dialog_message(top_dialog()), QStringLiteral("Повреждено состояние игры"));
        EXPECT_EQ(read_file(SAVE_PATH), file_before);
    }
    // Straight from a caller too, and the file is left as it was.
    const auto file_before = read_file(SAVE_PATH);
    // Here players is not even an array, and the record skips the resume screen. The file still
    // holds the one-player game from the last turn of the loop, so it would show a write of either
    // record.
    json broken = new_game("zirk", first_names(2));
    broken["players"] = "nobody";
    c()._show_game(broken);
    pump();
    EXPECT_EQ(c().current_view(), "home");
    EXPECT_EQ(dialog_message(top_dialog()), QStringLiteral("Повреждено состояние игры"));
    EXPECT_EQ(read_file(SAVE_PATH), file_before);
}

TEST_F(GameScreenTest, OddStoredValuesAreShownRepairedAndStoredAtTheNextWrite) {
    json record = new_game("zirk", first_names(3));
    // Index 9 among three players becomes the last one, 2, which is Вика; wrapping around would
    // give 9 mod 3 = 0, the first player. Direction 0 is taken as 1, clockwise.
    record["current_index"] = 9;
    record["direction"] = 0;
    record["mode"] = "pool";
    open(record);
    const auto file_before = read_file(SAVE_PATH);
    EXPECT_EQ(by_name<QLabel>(QStringLiteral("CurrentPlayerName"))->text(), QStringLiteral("Вика"));
    EXPECT_NE(label(QStringLiteral("ХОД: ПО ЧАСОВОЙ")), nullptr);
    EXPECT_NE(label(QStringLiteral("ЗИРК")), nullptr) << "an unknown mode is played as ZIRK";
    EXPECT_NE(game_control(*this, "zirk"), nullptr);
    // The third badge is the active one.
    int active = 0;
    // The active badge is recognised by its green border, and its text is the player's number
    // counted from 1, so index 2 reads as 3. If no badge matches, active stays 0 and the check
    // fails.
    for (auto* row : all<ui::PanelVBox>()) {
        if (row->objectName() != QLatin1String("RosterRow")) continue;
        for (auto* badge : row->findChildren<ui::KitLabel*>()) {
            if (badge->box_style() && badge->box_style()->border_color == ui::GREEN) active = badge->text().toInt();
        }
    }
    EXPECT_EQ(active, 3);
    EXPECT_EQ(read_file(SAVE_PATH), file_before) << "building the screen must not write the file";

    press(QStringLiteral("ДАЛЬШЕ"));
    // The move starts from the repaired index: 2 + 1 wraps to 0. The fallbacks "", -1 and 0 differ
    // from the expected values, so a key absent from the file cannot pass for a repaired one.
    const json stored = read_json(SAVE_PATH);
    EXPECT_EQ(read_text(stored, "mode", ""), "zirk");
    EXPECT_EQ(read_int(stored, "current_index", -1), 0);
    EXPECT_EQ(read_int(stored, "direction", 0), 1);
}

TEST_F(GameScreenTest, BalancesTakeTheColourOfTheirSignAndPlace) {
    json record = new_game("zirk", first_names(3));
    record["players"][1]["balance"] = 150;
    record["players"][2]["balance"] = -150;
    open(record);
    auto* card_balance = by_name<ui::KitLabel>(QStringLiteral("CurrentPlayerBalance"));
    ASSERT_NE(card_balance, nullptr);
    EXPECT_EQ(card_balance->text(), QStringLiteral("0 ₽"));
    // Zero has two colours: gold on the card of the current player, grey in the roster. Only the
    // signed balances look the same wherever the sign decides.
    EXPECT_EQ(card_balance->color(), ui::GOLD);

    QStringList texts;
    QList<QColor> colours;
    for (auto* l : all<ui::KitLabel>()) {
        if (l->objectName() != QLatin1String("RosterBalance")) continue;
        texts << l->text();
        colours << l->color();
    }
    // The texts are compared in roster order, which also pins the plus sign on a positive balance
    // and its absence on zero.
    EXPECT_EQ(texts, (QStringList{QStringLiteral("0 ₽"), QStringLiteral("+150 ₽"), QStringLiteral("-150 ₽")}));
    EXPECT_EQ(colours, (QList<QColor>{QColor(0xd0, 0xd5, 0xd1), ui::GREEN, ui::RED}));
}

TEST_F(GameScreenTest, TheLogButtonCountsTheKeptActions) {
    open(new_game("zirk", first_names(2)));
    EXPECT_EQ(game_control(*this, "log")->toolTip(), QStringLiteral("Последние действия: 0"));
    // 25 moves are five more than the history keeps, so the button must show the 20 that remain
    // rather than the number of moves made.
    for (int k = 0; k < 25; ++k) press(QStringLiteral("ДАЛЬШЕ"));
    EXPECT_EQ(game_control(*this, "log")->toolTip(), QStringLiteral("Последние действия: 20"));
    EXPECT_EQ(read_array(read_json(SAVE_PATH), "history").size(), 20u);
}

// A long evening at the table: 200 seeded random presses of every scoring control and of
// ОТМЕНА through the real screen, in both modes and several window shapes. After every
// press the money still adds up to zero, the file holds exactly the game on show, and an
// undo has put back exactly the state before the action it took back.
struct LongPlayCase {
    const char* name;
    const char* mode;
    std::size_t players;
    std::vector<ColorBallChoice> balls;
    int w, h;
    unsigned seed;
};

// Money just changes hands, so the balances and the bank together stay at 0: a ZIRK penalty takes
// 100 from a player and adds 100 to the bank.
Money money_total(const json& record) {
    Money sum = read_int(record, "bank", 0);
    for (const json& p : read_array(record, "players")) sum += read_int(p, "balance", 0);
    return sum;
}

// The part of the record that an undo must bring back. The history is left out on purpose: the
// 21st action pushes out the oldest entry, and undoing that action does not return it, so whole
// records would differ after a correct undo.
json turn_values(const json& record) {
    return json{{"players", read_array(record, "players")},
                {"bank", read_int(record, "bank", 0)},
                {"current_index", read_int(record, "current_index", 0)},
                {"direction", read_int(record, "direction", 1)}};
}

TEST_F(GameScreenTest, TwoHundredRandomPressesKeepTheMoneyTheFileAndUndoExact) {
    const LongPlayCase cases[] = {
        {"ZIRK, 3 players, phone", "zirk", 3, {}, 412, 915, 7u},
        {"ZIRK, 5 players, small phone (scrolls)", "zirk", 5, {}, 360, 780, 11u},
        {"KOLHOZ, 4 players, three balls, tablet", "kolhoz", 4, {{0, 200}, {2, 300}, {5, 450}}, 600, 960, 23u},
        {"KOLHOZ, 2 players, one ball, phone", "kolhoz", 2, {{3, 250}}, 412, 915, 42u},
    };
    for (const LongPlayCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        open(new_game(lc.mode, first_names(lc.players), 100, lc.balls), lc.w, lc.h);
        const bool zirk = std::string(lc.mode) == "zirk";
        // The generator is used directly with a fixed seed; std::mt19937 yields the same numbers
        // on every platform, so a failing step can be repeated.
        std::mt19937 rng(lc.seed);
        std::deque<json> undoable;  // the states before the kept actions, newest at the back
        int undos = 0;
        // Remembers failures of earlier cases, so that they do not stop this one at its first
        // step.
        const bool failed_before = ::testing::Test::HasFailure();

        // A press on a control of the game view, scrolled into sight first when the view scrolls.
        auto press_shown = [&](QAbstractButton* b) {
            ASSERT_NE(b, nullptr);
            if (c().current_scroll()) c().current_scroll()->ensureWidgetVisible(b);
            pump();
            click(b);
        };

        for (int step = 1; step <= 200; ++step) {
            const json before = c().game_state();
            const std::size_t balls = read_array(before, "color_balls").size();
            // undo stands twice, which gives it 2 chances in 7, about 57 of 200 presses. Actions
            // still outnumber undos, so the history can also reach its limit of 20.
            const char* keys[] = {"pot", "plus", "penalty", "next", "reverse", "undo", "undo"};
            const std::string key = keys[rng() % 7];
            const std::string what = "step " + std::to_string(step) + " (" + key + ")";
            sound.plays.clear();
            // The pot control depends on the game: ZIRK has its own button, a single ball is
            // scored by one press, and several balls need the picker and a second random choice.
            if (key == "pot" && zirk) {
                press_shown(game_control(*this, "zirk"));
            } else if (key == "pot" && balls == 1) {
                press_shown(by_name<QAbstractButton>(QStringLiteral("SingleColorButton")));
            } else if (key == "pot") {
                press_shown(by_name<QAbstractButton>(QStringLiteral("MultiColorButton")));
                // The balls are counted before one is chosen, so a picker that failed to open ends
                // the test here and the index below stays within the list.
                QList<QAbstractButton*> choices;
                for (auto* b : all<QAbstractButton>())
                    if (b->objectName() == QLatin1String("ColorPickerBall")) choices << b;
                ASSERT_EQ(static_cast<std::size_t>(choices.size()), balls) << what << ": the picker did not open";
                click(choices[static_cast<int>(rng() % balls)]);
            } else {
                press_shown(game_control(*this, key.c_str()));
            }
            const json& g = c().game_state();
            ASSERT_EQ(c().current_view(), "game") << what;
            EXPECT_EQ(money_total(g), 0) << what << ": the balances and the bank no longer add up to zero";
            EXPECT_EQ(read_json(SAVE_PATH), g) << what << ": the file does not hold the game on show";
            EXPECT_LE(read_array(g, "history").size(), 20u) << what;
            if (key == "undo") {
                if (undoable.empty()) {
                    EXPECT_EQ(dialog_message(top_dialog()), QStringLiteral("Нет действий для отмены")) << what;
                    EXPECT_EQ(g, before) << what << ": an undo with nothing to undo changed the game";
                    // Closes the message, which would otherwise still be open when the next step
                    // presses a control.
                    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
                } else {
                    EXPECT_EQ(turn_values(g), undoable.back()) << what << ": undo did not restore the state before";
                    undoable.pop_back();
                    ++undos;
                }
            } else {
                // Each action changes at least one compared value, since even ДАЛЬШЕ moves the
                // index and РЕВЕРС flips the direction. A press that missed its button is caught
                // here.
                EXPECT_NE(turn_values(g), turn_values(before)) << what << ": the press changed nothing";
                undoable.push_back(turn_values(before));
                // Mirrors the limit of the game's own history, dropping the oldest state; without
                // this the sizes compared below would part at the 21st kept action.
                if (undoable.size() > 20) undoable.pop_front();
                EXPECT_TRUE(dialogs().isEmpty()) << what << ": a dialog stayed open";
            }
            EXPECT_EQ(read_array(g, "history").size(), undoable.size()) << what;
            // One clear failure rather than 200 echoes of it.
            if (!failed_before && ::testing::Test::HasFailure()) break;
        }
        EXPECT_GT(undos, 20) << "the mix must exercise undo";
        destroy();
    }
}

}  // namespace
}  // namespace zirk::testing
