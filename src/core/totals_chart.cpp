/*
 * Turns the game archive into one cumulative line per leading player. The panels of the statistics
 * fix the lines and their order; one pass over the games then sums each player's results within a
 * game and adds that sum to the running total as a point. Lines, running totals and per-game sums
 * share one index. The description reads only the finished lines.
 */
#include "core/totals_chart.h"

#include <algorithm>
#include <stop_token>
#include <unordered_map>
#include <utility>

#include "core/name_key.h"

namespace zirk {

TotalsChart totals_chart(const std::vector<GameSummary>& games, const Statistics& stats, std::size_t players,
                         std::stop_token stop) {
    TotalsChart out;
    const std::size_t shown = std::min(players, stats.players.size());
    std::unordered_map<std::string, std::size_t> by_key;
    for (std::size_t i = 0; i < shown; ++i) {
        const PlayerStats& p = stats.players[i];
        out.lines.push_back(TotalsLine{p.name, p.total, {}});
        // The index doubles as the position in out.lines; emplace keeps the first line if a key
        // recurs.
        by_key.emplace(p.key, i);
    }
    // The line of every spelling met, worked out once: most names recur as they were written.
    constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    std::unordered_map<std::string, std::size_t> by_spelling;
    const auto line_of = [&](const std::string& name) {
        const auto known = by_spelling.find(name);
        if (known != by_spelling.end()) return known->second;
        const auto found = by_key.find(name_key(name));
        // Names outside the shown panels are remembered as NONE too, so their keys are not worked
        // out again.
        const std::size_t line = found != by_key.end() ? found->second : NONE;
        by_spelling.emplace(name, line);
        return line;
    };

    std::vector<WideMoney> running(shown, 0), here(shown, 0);
    std::vector<std::size_t> met(shown, 0);  // the last game each line was met in
    std::vector<std::size_t> touched;
    bool any = false;
    std::size_t game_no = 0;
    for (auto g = games.rbegin(); g != games.rend(); ++g) {
        // Returns a fresh chart, so no half-built lines get out.
        if (stop.stop_requested()) return TotalsChart{};
        if ((stats.mode == StatsMode::Zirk && !g->zirk) || (stats.mode == StatsMode::Kolhoz && g->zirk)) continue;
        ++game_no;
        // With no lines to draw, the games are still counted for out.games.
        if (shown == 0) continue;
        touched.clear();
        for (const PlayerResult& r : g->players) {
            const std::size_t line = line_of(r.name);
            if (line == NONE) continue;
            // Game numbers start at 1, so 0 means not met yet. Resetting on first meeting spares
            // clearing every sum per game; results of +100 and -30 in one game give one point,
            // +70.
            if (met[line] != game_no) {
                met[line] = game_no;
                here[line] = 0;
                touched.push_back(line);
            }
            here[line] += r.balance;
        }
        for (std::size_t line : touched) {
            running[line] += here[line];
            out.lines[line].points.push_back(TotalsPoint{game_no, running[line]});
            // The first point sets both bounds, so points -50 and -20 give a highest of -20, not
            // 0.
            out.highest = any ? std::max(out.highest, running[line]) : running[line];
            out.lowest = any ? std::min(out.lowest, running[line]) : running[line];
            any = true;
        }
    }
    out.games = game_no;
    return out;
}

std::string totals_chart_description(const TotalsChart& chart) {
    std::string out;
    for (const TotalsLine& line : chart.lines) {
        if (!out.empty()) out += "\n";
        out += shown_text(line.name) + ": " + wide_money_text(line.total);
    }
    return out;
}

}  // namespace zirk
