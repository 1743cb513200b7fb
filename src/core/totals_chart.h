#pragma once
// The chart of the players' statistics: for the players with the highest totals of one
// mode, each player's running total after each of the player's games, the games of the
// mode counted 1 … N in the order they were played (the archive lists the newest first).
#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "core/statistics.h"

namespace zirk {

// The players a chart shows at most: the first panels of the statistics.
inline constexpr std::size_t TOTALS_CHART_PLAYERS = 5;

struct TotalsPoint {
    std::size_t game = 0;  // 1 for the oldest game of the mode … the number of its games
    WideMoney total = 0;   // the player's running total after that game
    bool operator==(const TotalsPoint&) const = default;
};

// One player's line.
struct TotalsLine {
    std::string name;                 // as the player's panel names the player
    WideMoney total = 0;              // the last point: the total of the panel
    std::vector<TotalsPoint> points;  // one per game of the player, in the order played
};

struct TotalsChart {
    std::size_t games = 0;          // the games of the mode: the x axis runs 1 … games
    std::vector<TotalsLine> lines;  // the leading players, in the order of their panels
    WideMoney highest = 0;          // the highest point of all lines (0 with no points)
    WideMoney lowest = 0;           // and the lowest
};

// The chart of `stats` (built from `games`, newest first): the first `players` of its panels,
// each player's games found under the name key (see name_key) the panel gathered them by,
// a player named twice in one game taking the sum of both lines as its result there. An empty
// chart when `stop` is requested before the end, which it notices before each game.
TotalsChart totals_chart(const std::vector<GameSummary>& games, const Statistics& stats,
                         std::size_t players = TOTALS_CHART_PLAYERS, std::stop_token stop = {});

// What the chart shows, for a screen reader: one line per player, "NAME: TOTAL" in the money
// text of the roster ("Аня: +400 ₽").
std::string totals_chart_description(const TotalsChart& chart);

}  // namespace zirk
