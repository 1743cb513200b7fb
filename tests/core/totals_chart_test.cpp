// The chart of the players' statistics: running totals of the leading players, game by game.
#include "core/totals_chart.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <sstream>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>


using namespace zirk;

namespace {

// A game of the archive: ZIRK or not, then name/balance pairs.
GameSummary game(bool zirk, std::vector<std::pair<const char*, Money>> players) {
    // Each game gets the same completion time, so only its place in the vector says which was
    // played earlier.
    GameSummary g;
    g.zirk = zirk;
    g.completed_at = "2026-01-01T20:00:00";
    // Names go in untouched and repeats are kept, which lets a case pass "аня " with its trailing
    // space, or one player twice in a game.
    for (const auto& [name, balance] : players) g.players.push_back(PlayerResult{name, balance});
    return g;
}

// A line as "NAME 1:+100 3:-50", its points game:total.
std::string describe(const TotalsLine& line) {
    std::ostringstream s;
    s << line.name;
    // A point carries the game's number, not its place in the line, so a player who missed game 2
    // shows as "1:-200 3:-300". Positive totals are written without a sign, as in "1:500".
    for (const TotalsPoint& p : line.points) s << " " << p.game << ":" << wide_decimal(p.total);
    return s.str();
}

struct ChartCase {
    const char* what;
    std::vector<GameSummary> games;  // newest first, as the archive lists them
    StatsMode mode;
    // Counts the games of the chosen mode, not of the archive: with three games of which one is
    // not ZIRK, StatsMode::Zirk expects 2.
    std::size_t games_shown;
    std::vector<std::string> lines;
    // The range covers the points of the charted lines only. In the tie case Ева falls to -1500
    // but is not among the five, so the lowest is Дима's 0 after game 1.
    long highest, lowest;
};

// Games are listed newest first but numbered from the oldest, so the last entry of each list is
// game 1. In the first case Аня goes 500, then 500 - 300 = 200, then 200 + 100 = 300. In the tie
// case Дима, Гена and Жора all end at 100: Дима has two games and comes first, Гена precedes Жора
// by name, and Жора is left out.
TEST(TotalsChart, TableOfArchives) {
    const ChartCase cases[] = {
        {"running totals in the order played, a player only where he played",
         {game(true, {{"Аня", 100}, {"Боря", -100}}),
          game(true, {{"Аня", -300}, {"Вика", 300}}),
          game(true, {{"Аня", 500}, {"Боря", -200}, {"Вика", -300}})},
         StatsMode::All,
         3,
         {"Аня 1:500 2:200 3:300", "Вика 1:-300 2:0", "Боря 1:-200 3:-300"},
         500,
         -300},
        {"one game: one point each",
         {game(false, {{"Аня", 40}, {"Боря", -40}})},
         StatsMode::All,
         1,
         {"Аня 1:40", "Боря 1:-40"},
         40,
         -40},
        {"the mode alone: its games counted 1 … N, the others passed over",
         {game(true, {{"Аня", 10}, {"Боря", -10}}),
          game(false, {{"Аня", -999}, {"Боря", 999}}),
          game(true, {{"Аня", 20}, {"Боря", -20}})},
         StatsMode::Zirk,
         2,
         {"Аня 1:20 2:30", "Боря 1:-20 2:-30"},
         30,
         -30},
        {"КОЛХОЗ alone",
         {game(true, {{"Аня", 10}, {"Боря", -10}}),
          game(false, {{"Аня", -999}, {"Боря", 999}}),
          game(true, {{"Аня", 20}, {"Боря", -20}})},
         StatsMode::Kolhoz,
         1,
         {"Боря 1:999", "Аня 1:-999"},
         999,
         -999},
        {"the five highest totals; a tie at the fifth place goes by games, then by name",
         {game(true, {{"Аня", 500}, {"Боря", 400}, {"Вика", 300}, {"Гена", 100}, {"Дима", 100}, {"Ева", -1400}}),
          game(true, {{"Дима", 0}, {"Жора", 100}, {"Ева", -100}})},
         StatsMode::All,
         2,
         {"Аня 2:500", "Боря 2:400", "Вика 2:300", "Дима 1:0 2:100", "Гена 2:100"},
         500,
         0},
        {"one player under several spellings and twice in a game: one line, one point per game",
         {game(true, {{"аня ", 50}, {"АНЯ", 25}, {"Боря", -75}}),
          game(true, {{"Аня", -100}, {"Боря", 100}})},
         StatsMode::All,
         2,
         {"Боря 1:100 2:25", "аня 1:-100 2:-25"},
         100,
         -100},
        {"all even: every point on the zero line",
         {game(true, {{"Аня", 0}, {"Боря", 0}})},
         StatsMode::All,
         1,
         {"Аня 1:0", "Боря 1:0"},
         0,
         0},
        {"no games of the mode: no lines", {game(true, {{"Аня", 5}, {"Боря", -5}})}, StatsMode::Kolhoz, 0, {}, 0, 0},
    };
    for (const ChartCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Statistics stats = player_statistics(c.games, c.mode);
        // The chart is given no mode of its own; it has to follow the one the statistics were made
        // for, so both calls must get the same games.
        const TotalsChart chart = totals_chart(c.games, stats);
        EXPECT_EQ(chart.games, c.games_shown);
        std::vector<std::string> lines;
        for (const TotalsLine& line : chart.lines) lines.push_back(describe(line));
        // Comparing whole vectors checks the number of lines and their order along with the
        // points. An empty chart has to match the empty list.
        EXPECT_EQ(lines, c.lines);
        // The table's totals are small enough for long; totals beyond 64 bits have a test of their
        // own below.
        EXPECT_EQ(static_cast<long>(chart.highest), c.highest);
        EXPECT_EQ(static_cast<long>(chart.lowest), c.lowest);
        // Each line ends at the total of the player's panel.
        for (std::size_t i = 0; i < chart.lines.size(); ++i) {
            // Line i is matched with player i, so the chart's lines must be the leading players of
            // the statistics in the same order.
            EXPECT_EQ(chart.lines[i].total, stats.players[i].total);
            // The last point has to carry the same sum as the line's total. Calling back() needs
            // at least one point, and a player gets into the statistics by having played a game.
            EXPECT_EQ(chart.lines[i].points.back().total, stats.players[i].total);
        }
    }
}

TEST(TotalsChart, RunningTotalsBeyondSixtyFourBitsDoNotWrap) {
    const Money big = std::numeric_limits<Money>::max();
    // Each single balance still fits Money, and so does its negative; only the sum of the two
    // games goes past the limit.
    const std::vector<GameSummary> games{game(true, {{"Аня", big}, {"Боря", -big}}),
                                         game(true, {{"Аня", big}, {"Боря", -big}})};
    const TotalsChart chart = totals_chart(games, player_statistics(games, StatsMode::All));
    ASSERT_EQ(chart.lines.size(), 2u);
    // The value is widened before it is doubled: big * 2 would overflow in Money before the
    // comparison took place.
    EXPECT_EQ(chart.highest, WideMoney(big) * 2);
    EXPECT_EQ(chart.lowest, -WideMoney(big) * 2);
}

// A chart made for a read left behind ends at the first game it meets after the request,
// with nothing; a token whose stop is never requested changes nothing.
TEST(TotalsChart, AStopRequestedGivesAnEmptyChartAndOneNotRequestedChangesNothing) {
    const std::vector<GameSummary> games{game(true, {{"Аня", 100}, {"Боря", -100}}), game(false, {{"Аня", -50}, {"Вика", 50}})};
    const Statistics stats = player_statistics(games, StatsMode::All);
    std::stop_source stop;
    const TotalsChart plain = totals_chart(games, stats);
    // The number of players is spelled out only because the token comes after it; the result must
    // equal that of the short call above.
    const TotalsChart live = totals_chart(games, stats, TOTALS_CHART_PLAYERS, stop.get_token());
    // Stops the test on a difference in size, since the loop below reads both charts by the same
    // index.
    ASSERT_EQ(live.lines.size(), plain.lines.size());
    for (std::size_t i = 0; i < live.lines.size(); ++i) EXPECT_EQ(describe(live.lines[i]), describe(plain.lines[i]));
    EXPECT_EQ(live.games, 2u);
    EXPECT_EQ(live.highest, plain.highest);
    EXPECT_EQ(live.lowest, plain.lowest);

    // A stop request cannot be taken back, so the chart with the live token has to be made before
    // this.
    stop.request_stop();
    const TotalsChart stopped = totals_chart(games, stats, TOTALS_CHART_PLAYERS, stop.get_token());
    EXPECT_EQ(stopped.games, 0u);
    EXPECT_TRUE(stopped.lines.empty());
}

TEST(TotalsChart, DescriptionNamesEachPlayerWithTheTotal) {
    const std::vector<GameSummary> games{game(true, {{"Аня", 400}, {"Боря", 0}, {"Вика", -400}})};
    const TotalsChart chart = totals_chart(games, player_statistics(games, StatsMode::All));
    // Players are separated by line breaks with none at the end, and a zero total bears no sign,
    // while gains and losses do.
    EXPECT_EQ(totals_chart_description(chart), "Аня: +400 ₽\nБоря: 0 ₽\nВика: -400 ₽");
    EXPECT_EQ(totals_chart_description(TotalsChart{}), "");
}

}  // namespace
