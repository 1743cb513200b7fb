/*
 * Checks whose turn it is, whom a player plays against, and how a stored record is made fit to
 * show. Most tests build a small record with game() and compare the answers with seats worked out
 * by hand. Turn order follows from the player count, the index and the direction, and advance_turn
 * writes the next seat back into the record. display_repair returns a corrected copy, or nothing
 * when the number of players is wrong, so its result is tested before it is read.
 */
#include "core/game.h"

#include <gtest/gtest.h>

#include <limits>
#include <initializer_list>
#include <vector>

using namespace zirk;

namespace {
// The direction is passed as JSON, so a case can store 1, -1.0 or 0 with the type a file would
// give it. No mode is set; tests that need one add it.
json game(int n, Money current, json direction) {
    json players = json::array();
    for (int k = 0; k < n; ++k) players.push_back({{"name", "P" + std::to_string(k)}, {"balance", 0}});
    return {{"players", players}, {"current_index", current}, {"direction", direction}};
}
}  // namespace

// With direction 1 the next player is one seat on and the target one seat back, both around the
// table: of five players at seat 4, next is 0 and target 3. Any other direction swaps the two.
// With two players both are the other seat.
TEST(TurnOrder, TargetAndNextPlayer) {
    // clang-format off
    struct Case { int n; Money i; json dir; Money target; Money next; } cases[] = {
        {3, 0, 1, 2, 1},  {3, 0, -1, 1, 2}, {5, 4, 1, 3, 0}, {5, 0, -1, 1, 4},
        {2, 0, 1, 1, 1},  {2, 0, -1, 1, 1}, {2, 1, 1, 0, 0}, {2, 1, -1, 0, 0},
        {3, 2, 1, 1, 0},  {3, 0, -1.0, 1, 2},  // -1 read back from a file as a real number
        {3, 0, 0, 1, 2},  // any direction but 1 turns the other way
        // clang-format on
    };
    for (const auto& c : cases) {
        const json r = game(c.n, c.i, c.dir);
        EXPECT_EQ(target_index(r, c.i), c.target) << c.n << " players, at " << c.i << ", dir " << c.dir;
        EXPECT_EQ(next_index(r, c.i), c.next) << c.n << " players, at " << c.i << ", dir " << c.dir;
    }
}

TEST(TurnOrder, OutOfRangeIndexesNeverCrashOrLeaveTheTable) {
    const json r = game(3, 0, 1);
    // Stepping one seat from the lowest or highest value would overflow if the index were used as
    // it is. Only the range 0 to 2 is required here, not a particular seat.
    for (Money i : {Money(-1), Money(7), std::numeric_limits<Money>::min(), std::numeric_limits<Money>::max()}) {
        EXPECT_GE(target_index(r, i), 0);
        EXPECT_LT(target_index(r, i), 3);
        EXPECT_GE(next_index(r, i), 0);
        EXPECT_LT(next_index(r, i), 3);
    }
    // Without players there is no count to divide by, so the answer is 0, even when the record is
    // not an object at all.
    EXPECT_EQ(target_index(json::object(), 3), 0);
    EXPECT_EQ(next_index(json("text"), 3), 0);
}

// Crosses the end of the table both ways: 4 goes to 0, then the turned direction takes 0 back to
// 4.
TEST(TurnOrder, AdvanceTurnMovesToTheNextPlayer) {
    json r = game(5, 4, 1);
    advance_turn(r);
    EXPECT_EQ(r["current_index"], 0);
    r["direction"] = -1;
    advance_turn(r);
    EXPECT_EQ(r["current_index"], 4);
    json empty = json::object();
    advance_turn(empty);
    EXPECT_EQ(empty, json::object()) << "a record without players must stay untouched";
}

// The index is clamped, not wrapped: 7 among three players becomes 2, where a remainder would give
// 1. A direction of 0 or 2 becomes 1, although the turn functions read an unrepaired 0 as the
// other way.
TEST(DisplayRepair, FixesModeIndexAndDirection) {
    struct Case {
        json mode;
        Money index;
        json dir;
        json want_mode;
        Money want_index;
        json want_dir;
    } cases[] = {
        {"zirk", 7, 1, "zirk", 2, 1},
        {"kolhoz", -3, -1, "kolhoz", 0, -1},
        {"snooker", 1, 0, "zirk", 1, 1},
        {5, 1, 2, "zirk", 1, 1},
        {"kolhoz", 1, -1.0, "kolhoz", 1, -1.0},  // -1.0 counts as -1 and stays as it is
    };
    for (const auto& c : cases) {
        json r = game(3, c.index, c.dir);
        r["mode"] = c.mode;
        const auto out = display_repair(r);
        ASSERT_TRUE(out) << "a three-player game must be shown";
        EXPECT_EQ((*out)["mode"], c.want_mode);
        EXPECT_EQ((*out)["current_index"], c.want_index);
        EXPECT_EQ((*out)["direction"], c.want_dir);
    }
}

TEST(DisplayRepair, MissingKeysAndUnshowableRecords) {
    json r = game(2, 0, 1);
    r.erase("mode");
    r.erase("current_index");
    r.erase("direction");
    r["extra"] = {{"kept", true}};
    const auto out = display_repair(r);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->contains("mode")) << "a missing mode is read as ZIRK but not added";
    EXPECT_FALSE(out->contains("direction"));
    EXPECT_EQ((*out)["current_index"], 0) << "the index is always written back";
    EXPECT_EQ((*out)["extra"], r["extra"]) << "unknown keys are carried along";
    // The titles apply the defaults themselves, so they work on a record where both keys are still
    // absent.
    EXPECT_EQ(mode_title(*out), "ЗИРК");
    EXPECT_EQ(direction_title(*out), "ПО ЧАСОВОЙ");

    EXPECT_FALSE(display_repair(game(1, 0, 1)));
    EXPECT_FALSE(display_repair(json::object()));
    EXPECT_FALSE(display_repair(json::parse(R"({"players": "Ann, Bob"})")));
    EXPECT_FALSE(display_repair(json::array({1, 2, 3})));
}

// The app plays two to five; a record of more players cannot have been written by it and
// takes the same way home as one of fewer than two.
TEST(DisplayRepair, MoreThanFivePlayersIsDamagedLikeFewerThanTwo) {
    // Takes both sides of each limit, 1 and 2, 5 and 6. The two functions must agree: a record is
    // shown exactly when it is not damaged.
    for (const int n : {0, 1, 2, 5, 6, 100000}) {
        const bool damaged = n < 2 || n > 5;
        EXPECT_EQ(record_damaged(game(n, 0, 1)), damaged) << n << " players";
        EXPECT_EQ(display_repair(game(n, 0, 1)).has_value(), !damaged) << n << " players";
    }
}

// Any mode text other than "zirk" gets the second title, while display_repair turns an unknown
// mode into "zirk". The title of such a record therefore depends on whether it was repaired first.
TEST(DisplayConventions, ModeAndDirectionTitles) {
    EXPECT_EQ(mode_title(json{{"mode", "kolhoz"}}), "КОЛХОЗ");
    EXPECT_EQ(mode_title(json{{"mode", "other"}}), "КОЛХОЗ");
    EXPECT_EQ(direction_title(json{{"direction", -1}}), "ПРОТИВ ЧАСОВОЙ");
}
