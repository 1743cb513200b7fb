// Long random games and damaged records: the money always adds up, undo always walks
// back exactly, and nothing a stored record holds can make the engine throw.
#include <gtest/gtest.h>

#include <random>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/actions.h"
#include "core/settlement.h"
#include "core/setup.h"

using namespace zirk;

namespace {
// Every start and action here gets this one fixed time, so a run depends on the seeds and not on
// the clock.
const Now kNow{1700000000.5, "12:00:00", "2023-11-14T12:00:00"};

// Reads each amount with 0 as the fallback, so a missing key adds nothing. The sum must be 0
// because what one side gains another gives up: a bank of 50 with balances of 100 and -150 totals
// 0.
Money total(const json& r) {
    Money s = read_int(r, "bank", 0);
    for (const json& p : read_array(r, "players")) s += read_int(p, "balance", 0);
    return s;
}

// Draws a game of two to five players and takes it through start_game, so the record has the shape
// the engine itself gives it. Every choice comes from rng, so a failing game comes back with the
// same seed.
json random_game(std::mt19937_64& rng) {
    const bool kolhoz = rng() % 2;
    GameSetup s = GameSetup::fresh(kolhoz ? "kolhoz" : "zirk");
    const int n = 2 + static_cast<int>(rng() % 4);
    s.players.clear();
    for (int k = 0; k < n; ++k) s.players.push_back("Игрок " + std::to_string(k));
    if (kolhoz) {
        // Between 1 and 4. The loop below starts at 1, so a draw of 3 makes two calls to
        // add_color_ball on top of what the fresh setup holds. The costs are set afterwards, so
        // the added balls get one too.
        const int balls = 1 + static_cast<int>(rng() % 4);
        for (int k = 1; k < balls; ++k) s.add_color_ball();
        for (auto& b : s.color_balls) b.cost = 1 + static_cast<Money>(rng() % 500);
    }
    // The shuffle has its own generator, seeded by a single draw. However many numbers
    // std::shuffle uses, the main sequence moves on by one.
    std::mt19937_64 shuffle_rng(rng());
    const StartResult r = start_game(s, std::to_string(1 + rng() % 1000), kNow,
                                     [&](std::vector<std::string>& v) { std::shuffle(v.begin(), v.end(), shuffle_rng); });
    // An ASSERT macro needs a function returning void, so this is an EXPECT. A refused start goes
    // on as an empty object, which the caller can stop at by checking the player count.
    EXPECT_TRUE(r.record) << r.message;
    return r.record ? *r.record : json::object();
}
}  // namespace

TEST(EngineProperties, RandomPlayKeepsTheMoneyAndUndoIsExact) {
    static const char* kActions[] = {"plus", "color", "zirk", "penalty", "next", "reverse", "bogus"};
    std::mt19937_64 rng(20240601);
    for (int g = 0; g < 300; ++g) {
        json r = random_game(rng);
        ASSERT_GE(player_count(r), 2);
        // A model of the log kept beside the record: one snapshot goes in for each effective
        // action and one comes out for each undo. The checks below hold only while both stay in
        // step.
        std::vector<json> states;  // the state before each logged action, oldest first
        for (int step = 0; step < 60; ++step) {
            if (rng() % 4 == 0) {
                const UndoResult u = undo_action(r);
                // Undo must take effect exactly when the model still holds a state, so both an
                // undo that is lost and one too many fail here.
                ASSERT_EQ(u.effective, !states.empty());
                if (!states.empty()) {
                    ASSERT_EQ(snapshot(r), states.back()) << "undo must restore the state before the action";
                    states.pop_back();
                } else {
                    ASSERT_EQ(u.message, "Нет действий для отмены");
                }
            } else {
                const char* a = kActions[rng() % std::size(kActions)];
                // Gives -1 to 4. The draw is unsigned, so it is cast before 1 is taken away and a
                // draw of 0 becomes a plain -1.
                const Money color = static_cast<Money>(rng() % 6) - 1;
                const json before = snapshot(r);
                const ActionResult res = apply_action(r, a, color, kNow);
                if (res.effective) {
                    states.push_back(before);
                    // The log forgets its oldest entry when it is full, and the model must do the
                    // same. With a limit of 20, the 21st action in a row leaves the first one
                    // beyond the reach of undo.
                    if (states.size() > LOG_LIMIT) states.erase(states.begin());
                } else {
                    ASSERT_EQ(snapshot(r), before) << a << " did nothing but changed the game";
                }
            }
            ASSERT_EQ(total(r), 0) << "balances and bank must always add up to 0";
            ASSERT_LE(r["history"].size(), LOG_LIMIT);
            ASSERT_EQ(r["history"].size(), states.size());
            // display_repair pulls an index outside the table back into range, so an unchanged
            // index proves that it was in range already. A record that cannot be shown has no
            // value, and value() then throws and fails the test.
            const json shown = display_repair(r).value();
            ASSERT_EQ(shown["current_index"], r["current_index"]) << "the index left the table";
            ASSERT_GE(read_int(r, "bank", 0), 0);
            if (!is_zirk(r)) {
                ASSERT_EQ(read_int(r, "bank", 0), 0) << "KOLHOZ never touches the bank";
            }
        }
    }
}

TEST(EngineProperties, UndoingEveryActionOfAShortGameReturnsTheStart) {
    std::mt19937_64 rng(7);
    static const char* kActions[] = {"plus", "color", "zirk", "penalty", "next", "reverse"};
    for (int g = 0; g < 500; ++g) {
        json r = random_game(rng);
        const json start = r;
        // The + 1 lets the draw reach LOG_LIMIT itself. One action more could push the oldest
        // entry out of the log, and the start could no longer be reached.
        const int steps = static_cast<int>(rng() % (LOG_LIMIT + 1));
        for (int k = 0; k < steps; ++k) apply_action(r, kActions[rng() % 6], static_cast<Money>(rng() % 4), kNow);
        // The undo happens in the condition, and the loop ends at the first one without effect.
        // The whole record is compared afterwards, history included, not just its snapshot.
        while (undo_action(r).effective) {
        }
        ASSERT_EQ(r, start) << "undoing all of at most 20 actions must give back the game as it started";
    }
}

namespace {
// Any JSON value, the kind a damaged or hand-edited file might hold.
json junk(std::mt19937_64& rng, int depth) {
    // Cases 8 and up build arrays and objects and call junk again. Beyond depth 3 only cases 0 to
    // 7 can be drawn, all of them plain values, which ends the recursion.
    switch (rng() % (depth > 3 ? 8 : 10)) {
        case 0: return nullptr;
        case 1: return rng() % 2 == 0;
        case 2: return static_cast<Money>(rng() % 7) - 3;
        case 3: {
            // Some lie outside the signed 64-bit range, where converting a double to an integer is
            // undefined: 9.3e18 is just above the largest value, about 9.22e18. -1.0 is a whole
            // number stored as a real one, and 2.5 has no whole value.
            static const double reals[] = {1e300, -1e300, 2.5, -1.0, 9.3e18, -9.3e18, 0.0, 1e19};
            return reals[rng() % std::size(reals)];
        }
        // Too large for a signed 64-bit integer, though JSON can hold it as an unsigned one. Cut
        // down to signed it would turn into -1, -2 or -3.
        case 4: return static_cast<std::uint64_t>(18446744073709551615ull - rng() % 3);
        // At the lowest value, negating or subtracting 1 overflows. Case 7 does the same for
        // adding at the upper end.
        case 5: return std::numeric_limits<Money>::min() + static_cast<Money>(rng() % 2);
        case 6: {
            // The bytes FF FE are not valid UTF-8. dump() throws on such text by default, so the
            // failure message of the test below asks for replacement characters instead.
            static const char* texts[] = {"", "zirk", "kolhoz", "Аня", "\xff\xfe", "12"};
            return texts[rng() % std::size(texts)];
        }
        case 7: return std::numeric_limits<Money>::max() - static_cast<Money>(rng() % 2);
        case 8: {
            json a = json::array();
            const int n = static_cast<int>(rng() % 5);
            for (int k = 0; k < n; ++k) a.push_back(junk(rng, depth + 1));
            return a;
        }
        default: {
            static const char* keys[] = {"name", "balance", "before", "players", "bank", "cost", "direction"};
            json o = json::object();
            const int n = static_cast<int>(rng() % 4);
            for (int k = 0; k < n; ++k) o[keys[rng() % std::size(keys)]] = junk(rng, depth + 1);
            return o;
        }
    }
}

json damaged_record(std::mt19937_64& rng) {
    static const char* keys[] = {"mode", "players", "ball_cost", "bank", "current_index", "direction",
                                 "history", "color_balls", "status"};
    json r = json::object();
    for (const char* k : keys) {
        // Each key is left out about one time in five, so missing keys are tried as well as wrong
        // values.
        if (rng() % 5 == 0) continue;
        r[k] = junk(rng, 0);
    }
    if (rng() % 2) {  // often a recognisable game with odd values inside
        // Replaces whatever the loop stored under this key. The entries start at depth 2, which
        // leaves less room for nesting.
        r["players"] = json::array();
        const int n = static_cast<int>(rng() % 6);
        for (int k = 0; k < n; ++k) r["players"].push_back({{"name", junk(rng, 2)}, {"balance", junk(rng, 2)}});
    }
    if (rng() % 2) {
        r["history"] = json::array();
        const int n = static_cast<int>(rng() % 4);
        for (int k = 0; k < n; ++k) r["history"].push_back({{"before", junk(rng, 1)}});
    }
    return r;
}
}  // namespace

TEST(EngineProperties, DamagedRecordsNeverThrowAndRefusalsChangeNothing) {
    static const char* kActions[] = {"plus", "color", "zirk", "penalty", "next", "reverse"};
    std::mt19937_64 rng(99);
    for (int k = 0; k < 5000; ++k) {
        json r = damaged_record(rng);
        // A record that cannot be shown goes on unrepaired through value_or, so the engine meets
        // the raw damage too. The macro takes one argument: a comma outside parentheses in this
        // block would split it.
        ASSERT_NO_THROW({
            json shown = display_repair(r).value_or(r);
            for (int s = 0; s < 6; ++s) {
                // The whole record is copied, not a snapshot, so a refusal that touched the
                // history or an unknown key would show as well.
                const json copy = shown;
                const ActionResult a = apply_action(shown, kActions[rng() % 6], static_cast<Money>(rng() % 3), kNow);
                if (!a.effective) {
                    ASSERT_EQ(shown, copy);
                }
                const json before_undo = shown;
                const UndoResult u = undo_action(shown);
                if (!u.effective) {
                    ASSERT_EQ(shown, before_undo);
                }
            }
            json f = r;
            finish_game(f);
            std::vector<std::string> pays(static_cast<std::size_t>(player_count(r)), "0");
            const SettlementResult s = calculate_settlement(r, "0", pays);
            store_settlement(f, s);
            (void)target_index(r, read_int(r, "current_index", 0));
            (void)mode_title(r);
        }) << r.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

TEST(EngineProperties, DeeplyNestedValuesAreCarriedWithoutHarm) {
    json deep = json::array();
    // Each pass wraps the value in one more array, 2000 around the empty one. json::array says
    // plainly that a new level is meant, where bare braces could be taken as a copy.
    for (int k = 0; k < 2000; ++k) deep = json::array({deep});
    json r = {{"players", {{{"name", "Аня"}, {"balance", 0}, {"deep", deep}}, {{"name", "Борис"}, {"balance", 0}}}},
              {"ball_cost", 100},
              {"mode", deep},
              {"history", {{{"before", deep}}}}};
    auto shown = display_repair(r);
    ASSERT_TRUE(shown);
    EXPECT_EQ((*shown)["mode"], "zirk");
    EXPECT_TRUE(apply_action(*shown, "plus", -1, kNow).effective);
    // Undo works from the newest entry back, so this one takes back the plus and the next one
    // meets the stored entry. Dropping that entry also counts as an effect.
    EXPECT_TRUE(undo_action(*shown).effective);
    EXPECT_TRUE(undo_action(*shown).effective) << "the entry without a usable snapshot is dropped";
    EXPECT_EQ((*shown)["players"][0]["deep"], deep);
}
