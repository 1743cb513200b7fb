/*
 * Checks how scoring actions change a game record held as JSON, and how undo takes them back.
 * `game` builds a record, apply_action or undo_action changes it in place, and the test compares
 * balances, bank, turn, direction and log. An action that takes effect puts an entry at the front
 * of `history` with a snapshot of the state before it, and undo uses up the newest entry, so undo
 * steps run in reverse order. An action that does not fit the game is ignored silently, while one
 * whose money leaves the range is refused with a message; in both cases the record must stay
 * exactly as it was.
 */
#include "core/actions.h"

#include <gtest/gtest.h>

#include <limits>
#include <algorithm>
#include <initializer_list>
#include <vector>

using namespace zirk;

namespace {
// One fixed moment for all the tests, so that log entries can be compared exactly. The quarter
// second has an exact binary form and survives being stored as a double.
const Now kNow{1700000000.25, "12:34:56", "2023-11-14T12:34:56"};

// Takes at most five balances, one for each name. The ball price of 100 is the amount behind most
// of the figures expected below.
json game(std::string mode, std::vector<Money> balances, Money bank = 0, Money current = 0, Money dir = 1) {
    const char* names[] = {"Аня", "Борис", "Вика", "Гена", "Даша"};
    json players = json::array();
    for (std::size_t k = 0; k < balances.size(); ++k) players.push_back({{"name", names[k]}, {"balance", balances[k]}});
    // clang-format off
    json r = {{"mode", mode}, {"players", players}, {"ball_cost", 100}, {"zirk_cost", 200}, {"bank", bank},
              {"current_index", current}, {"direction", dir}, {"history", json::array()}, {"status", "running"}};
    // clang-format on
    if (mode == "kolhoz") {
        // Only a KOLHOZ record gets this key, so the colour case on a ZIRK record meets a missing
        // list and not an empty one.
        r["color_balls"] = {{{"name", "ЖЁЛТЫЙ"}, {"hex", "#d9b62f"}, {"cost", 200}},
                            {{"name", "ЗЕЛЁНЫЙ"}, {"hex", "#2bb56d"}, {"cost", 300}}};
    }
    return r;
}

// A player without a balance counts as 0. The record must have a `players` key, because reading a
// missing key from a const json is not allowed.
std::vector<Money> balances(const json& r) {
    std::vector<Money> out;
    for (const json& p : r["players"]) out.push_back(read_int(p, "balance", 0));
    return out;
}
}  // namespace

// With direction 1 the player at index 0 takes from the seat before, which wraps round to index 2
// of three. A ZIRK pot is twice the ball price plus the whole bank: with 300 in the bank, Аня goes
// from −100 by 500 to 400, and Вика pays only the 200, from −100 to −300. The log texts use the
// true minus sign, not a hyphen.
TEST(ScoringActions, EffectsLogTextsAndSounds) {
    struct Case {
        const char* what;
        json record;
        const char* action;
        Money color;
        std::vector<Money> want_balances;
        Money want_bank;
        const char* want_text;
        const char* want_sound;
    } cases[] = {
        {"plus", game("zirk", {0, 0, 0}), "plus", -1, {100, 0, -100}, 0, "Аня ПЛЮС +100 / Вика −100", "plus"},
        // clang-format off
        {"zirk, empty bank", game("zirk", {0, 0, 0}), "zirk", -1, {200, 0, -200}, 0,
         "Аня ZIRK +200 / Вика −200", "zirk"},
        {"zirk sweeps the bank", game("zirk", {-100, -100, -100}, 300), "zirk", -1, {400, -100, -300}, 0,
         "Аня ZIRK +500 / Вика −200 • банк +300", "zirk"},
        {"zirk penalty feeds the bank", game("zirk", {0, 0, 0}), "penalty", -1, {-100, 0, 0}, 100,
         "Аня штраф −100 → банк", "penalty"},
        {"missing mode penalises like zirk", [] { json r = game("zirk", {0, 0}); r.erase("mode"); return r; }(),
         "penalty", -1, {-100, 0}, 100, "Аня штраф −100 → банк", "penalty"},
        {"kolhoz penalty pays the target", game("kolhoz", {0, 0, 0}), "penalty", -1, {-100, 0, 100}, 0,
         "Аня штраф −100 / Вика +100", "penalty"},
        {"colour ball", game("kolhoz", {0, 0, 0}), "color", 1, {300, 0, -300}, 0,
         "Аня ЗЕЛЁНЫЙ +300 / Вика −300", "color"},
        {"direction -1 takes from the next seat", game("zirk", {0, 0, 0}, 0, 0, -1), "plus", -1, {100, -100, 0},
         0, "Аня ПЛЮС +100 / Борис −100", "plus"},
        // clang-format on
        {"next", game("zirk", {0, 0, 0}, 0, 2), "next", -1, {0, 0, 0}, 0, "Вика → ход передан", "next"},
        {"reverse", game("zirk", {0, 0}), "reverse", -1, {0, 0}, 0, "↻ Направление изменено", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the action runs, since apply_action changes the record in place. The log
        // entry must carry exactly this state for undo.
        const json before = snapshot(c.record);
        // Bank and balances together must keep their sum. In the sweep case 300 − 300 = 0 before,
        // and 0 + 400 − 100 − 300 = 0 after.
        const Money sum_before = [&] { Money s = read_int(c.record, "bank", 0); for (Money b : balances(c.record)) s += b; return s; }();
        const ActionResult r = apply_action(c.record, c.action, c.color, kNow);
        ASSERT_TRUE(r.effective);
        // Reverse takes effect with an empty sound, so an empty sound does not mean that an action
        // was ignored.
        EXPECT_EQ(r.sound, c.want_sound);
        EXPECT_EQ(r.message, "");
        EXPECT_EQ(balances(c.record), c.want_balances);
        EXPECT_EQ(read_int(c.record, "bank", 0), c.want_bank);
        Money sum_after = read_int(c.record, "bank", 0);
        for (Money b : balances(c.record)) sum_after += b;
        EXPECT_EQ(sum_after, sum_before) << "money appeared or vanished";
        // Stops the test here if nothing was logged, because the next line would index into an
        // empty list.
        ASSERT_EQ(c.record["history"].size(), 1u);
        const json& e = c.record["history"][0];
        EXPECT_EQ(e["type"], c.action);
        EXPECT_EQ(e["text"], c.want_text);
        EXPECT_EQ(e["time_text"], "12:34:56");
        EXPECT_DOUBLE_EQ(e["timestamp"].get<double>(), 1700000000.25);
        EXPECT_EQ(e["before"], before);
        EXPECT_EQ(r.entry, e);
    }
}

TEST(ScoringActions, TurnAndDirection) {
    json r = game("zirk", {0, 0, 0}, 0, 2);
    apply_action(r, "next", -1, kNow);
    EXPECT_EQ(r["current_index"], 0) << "direction 1 passes from the last player to the first";
    apply_action(r, "reverse", -1, kNow);
    EXPECT_EQ(r["direction"], -1);
    EXPECT_EQ(r["current_index"], 0) << "reverse keeps the player at the table";
    // The target sits against the direction of play. For player 0 of three it was index 2 before
    // the reverse and is index 1 after it.
    EXPECT_EQ(target_index(r, 0), 1);
    apply_action(r, "next", -1, kNow);
    EXPECT_EQ(r["current_index"], 2);
}

// Two balls are configured, so colour index 2 is the first one past the end. The last case joins a
// bad index with an unreadable balance: the index decides first, so the action is ignored without
// the message about money.
TEST(ScoringActions, IgnoredActionsChangeNothing) {
    struct Case {
        const char* what;
        json record;
        const char* action;
        Money color;
    } cases[] = {
        {"colour index past the configured balls", game("kolhoz", {0, 0}), "color", 2},
        {"negative colour index", game("kolhoz", {0, 0}), "color", -1},
        {"colour in a game without balls", game("zirk", {0, 0}), "color", 0},
        {"unknown key", game("zirk", {0, 0}), "undo", -1},
        {"empty key", game("zirk", {0, 0}), "", -1},
        {"one player", game("zirk", {0}), "plus", -1},
        {"players not objects", json{{"players", {1, 2}}, {"ball_cost", 100}}, "plus", -1},
        {"record not an object", json::array({1, 2}), "next", -1},
        {"colour out of range with a damaged balance",
         [] { json r = game("kolhoz", {0, 0}); r["players"][0]["balance"] = 1e300; return r; }(), "color", 5},
    };
    for (auto& c : cases) {
        const json copy = c.record;
        const ActionResult r = apply_action(c.record, c.action, c.color, kNow);
        EXPECT_FALSE(r.effective) << c.what;
        EXPECT_EQ(r.sound, "") << c.what;
        EXPECT_EQ(r.message, "") << c.what;
        EXPECT_EQ(c.record, copy) << c.what << ": the record must stay as it was";
    }
}

constexpr Money kMax = std::numeric_limits<Money>::max();
constexpr Money kMin = std::numeric_limits<Money>::min();

// Each case goes just past a limit, or stores a number that does not fit Money. kMax is odd, so
// kMax / 2 + 1 doubled is kMax + 1. In the colour case the taker reaches exactly kMax, which still
// fits, but the payer falls to −2 − kMax, one below kMin.
TEST(ScoringActions, MoneyBeyondTheRangeIsRefusedAndChangesNothing) {
    struct Case {
        const char* what;
        json record;
        const char* action;
    } cases[] = {
        {"plus past the top", game("zirk", {kMax - 50, 0}), "plus"},
        {"plus past the bottom", game("zirk", {0, kMin + 50}), "plus"},
        {"zirk pot doubles past the top", [] { json r = game("zirk", {0, 0}); r["ball_cost"] = kMax / 2 + 1; return r; }(), "zirk"},
        {"zirk pot plus bank past the top", game("zirk", {0, 0}, kMax - 150), "zirk"},
        {"penalty feeds a full bank", game("zirk", {0, 0}, kMax - 10), "penalty"},
        {"penalty below the bottom", game("kolhoz", {kMin + 10, 0}), "penalty"},
        {"colour price past the top", [] { json r = game("kolhoz", {0, 0}); r["color_balls"][0]["cost"] = kMax; r["players"][1]["balance"] = -2; return r; }(), "color"},
        {"balance stored as 1e300", [] { json r = game("zirk", {0, 0}); r["players"][0]["balance"] = 1e300; return r; }(), "penalty"},
        {"bank stored as -1e300", [] { json r = game("zirk", {0, 0}); r["bank"] = -1e300; return r; }(), "zirk"},
        {"price stored as 1e20", [] { json r = game("zirk", {0, 0}); r["ball_cost"] = 1e20; return r; }(), "plus"},
    };
    for (auto& c : cases) {
        const json copy = c.record;
        // Index 0 is passed throughout, and it matters only for the colour case, whose first ball
        // has the changed price.
        const ActionResult r = apply_action(c.record, c.action, 0, kNow);
        EXPECT_FALSE(r.effective) << c.what;
        EXPECT_EQ(r.message, "Сумма слишком велика") << c.what;
        EXPECT_EQ(r.sound, "") << c.what;
        // In "plus past the bottom" the taker's side fits and only the payer's fails, so this also
        // catches a transfer that was half carried out.
        EXPECT_EQ(c.record, copy) << c.what << ": a refused action must change nothing";
    }
}

TEST(ScoringActions, OnlyTheValuesAnActionUsesMustBeReadable) {
    json r = game("kolhoz", {0, 0});
    r["bank"] = 1e300;  // a KOLHOZ penalty never touches the bank
    EXPECT_TRUE(apply_action(r, "penalty", -1, kNow).effective);
    json z = game("zirk", {0, 0});
    z["players"][1]["balance"] = 1e300;  // a ZIRK penalty never touches the target
    EXPECT_TRUE(apply_action(z, "penalty", -1, kNow).effective);
    // The unreadable value stays as it was stored, neither clamped nor set to 0.
    EXPECT_EQ(z["players"][1]["balance"], 1e300);
}

TEST(ActionLog, KeepsTheTwentyNewestAndUndoWalksBack) {
    json r = game("zirk", {0, 0, 0});
    // Even steps are "plus" and odd ones "next", so step 24 is a "plus" and ends up newest. The
    // log keeps steps 5 to 24, and the first five can no longer be undone.
    for (int k = 0; k < 25; ++k) apply_action(r, k % 2 ? "next" : "plus", -1, kNow);
    ASSERT_EQ(r["history"].size(), 20u);
    EXPECT_EQ(r["history"][0]["type"], "plus") << "the newest entry is first";
    for (int k = 0; k < 20; ++k) {
        const UndoResult u = undo_action(r);
        EXPECT_TRUE(u.effective) << "undo " << k + 1;
    }
    const json copy = r;
    const UndoResult u = undo_action(r);
    EXPECT_FALSE(u.effective);
    EXPECT_EQ(u.message, "Нет действий для отмены");
    EXPECT_EQ(r, copy);
}

TEST(ActionLog, DamagedLongLogIsCutToTheNewestTwentyAtTheNextAction) {
    json r = game("zirk", {0, 0});
    r["history"] = json::array();
    // Index 0 is the newest, so after one action the log holds that action and the old entries 0
    // to 18. This is why entry k carries the text k − 1.
    for (int k = 0; k < 100000; ++k) r["history"].push_back({{"type", "next"}, {"text", std::to_string(k)}});
    apply_action(r, "plus", -1, kNow);
    ASSERT_EQ(r["history"].size(), 20u) << "the log button would count more than twenty actions";
    EXPECT_EQ(r["history"][0]["type"], "plus");
    for (int k = 1; k < 20; ++k) EXPECT_EQ(r["history"][k]["text"], std::to_string(k - 1)) << "entry " << k;
    r["history"] = "not a list";
    apply_action(r, "next", -1, kNow);
    EXPECT_EQ(r["history"].size(), 1u) << "a log that is not a list starts again";
}

TEST(Undo, RestoresTheWholeSnapshotButNotTheRest) {
    json r = game("zirk", {0, 0, 0}, 300);
    r["status"] = "settlement";
    const json original = r;
    // The pot makes the balances 500, 0 and −200 and empties the bank. The turn then passes to
    // player 1, whose penalty puts 100 into the bank, so each of the four snapshot values has
    // changed before the undo steps begin.
    apply_action(r, "zirk", -1, kNow);
    apply_action(r, "next", -1, kNow);
    apply_action(r, "reverse", -1, kNow);
    apply_action(r, "penalty", -1, kNow);
    r["status"] = "settlement";  // unchanged by actions anyway; undo must keep it too
    // Added after the actions and not part of a snapshot, so undo must neither remove nor reset
    // it.
    r["table_cost"] = 900;
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(undo_action(r).effective);
    EXPECT_EQ(r["players"], original["players"]);
    EXPECT_EQ(r["bank"], 300) << "undo of a ZIRK pot puts the swept bank back";
    EXPECT_EQ(r["current_index"], 0);
    EXPECT_EQ(r["direction"], 1);
    EXPECT_EQ(r["status"], "settlement");
    EXPECT_EQ(r["table_cost"], 900);
    EXPECT_TRUE(r["history"].empty());
}

TEST(Undo, UnusableEntriesAreDroppedWithoutTouchingTheGame) {
    // The entries have no snapshot, a snapshot that is text, no object at all, and a snapshot with
    // an empty player list. Undo still reports success, because removing the entry changes the log
    // and lets the next undo reach the one behind it.
    for (json entry : {json{{"type", "plus"}}, json{{"type", "plus"}, {"before", "x"}}, json(7),
                       json{{"before", {{"players", json::array()}, {"bank", 0}}}}}) {
        json r = game("zirk", {100, -100});
        r["history"] = json::array({entry, {{"type", "next"}}});
        const json players = r["players"];
        const UndoResult u = undo_action(r);
        EXPECT_TRUE(u.effective) << entry;
        EXPECT_EQ(u.message, "");
        EXPECT_EQ(r["players"], players) << entry << ": balances must not be wiped";
        EXPECT_EQ(r["history"].size(), 1u);
    }
}

TEST(Undo, SnapshotBeyondTheRangeIsRefusedAndChangesNothing) {
    json r = game("zirk", {0, 0});
    apply_action(r, "plus", -1, kNow);
    // The last value is 2^64 − 1, which JSON can hold as an unsigned number. A careless cast to a
    // signed 64-bit type would turn it into −1 and let it through.
    for (json bad : {json(1e300), json(-1e19), json(18446744073709551615ull)}) {
        json damaged = r;
        damaged["history"][0]["before"]["players"][1]["balance"] = bad;
        const json copy = damaged;
        const UndoResult u = undo_action(damaged);
        EXPECT_FALSE(u.effective);
        EXPECT_EQ(u.message, "Сумма слишком велика");
        EXPECT_EQ(damaged, copy);
        // Puts the balance back to its true value, so that the bank alone causes the second
        // refusal.
        damaged["history"][0]["before"]["players"][1]["balance"] = 0;
        damaged["history"][0]["before"]["bank"] = bad;
        EXPECT_EQ(undo_action(damaged).message, "Сумма слишком велика");
    }
}

TEST(Snapshot, HoldsOnlyTheFourValuesWithDefaults) {
    const json s = snapshot(json{{"players", "junk"}, {"status", "running"}});
    EXPECT_EQ(s, (json{{"players", json::array()}, {"bank", 0}, {"current_index", 0}, {"direction", 1}}));
    json r = game("zirk", {5, -5});
    // Missing values fall back to their defaults, and 2.9 is cut to 2. A snapshot without players
    // empties the player list, so restore_snapshot must not be given an unchecked one; undo_action
    // drops such entries instead.
    restore_snapshot(r, json{{"bank", 2.9}, {"direction", -1.0}});
    EXPECT_EQ(r["players"], json::array());
    EXPECT_EQ(r["bank"], 2);
    EXPECT_EQ(r["current_index"], 0);
    EXPECT_EQ(r["direction"], -1);
}
