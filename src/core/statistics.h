#pragma once
// Players' statistics over the archive of completed games, and the plain texts with which
// a game's result and the statistics are shared.
//
// The statistics are built from one short summary per archived game (the mode, when it
// ended, every player's name and balance), newest game first, so that a reader can feed
// them while it walks the archive without holding the archive in memory. Sums are kept in
// 128 bits: an archive of any length whose balances all lie in the 64-bit range can never
// make them wrap around.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/record.h"

namespace zirk {

// A sum of stored amounts, wide enough for any number of 64-bit balances.
__extension__ typedef __int128 WideMoney;

// The decimal number, with "-" for negative values.
std::string wide_decimal(WideMoney value);

// The money text of the roster ("+150 ₽", "0 ₽", "-50 ₽") for a wide amount.
std::string wide_money_text(WideMoney amount);

// Which archived games the statistics take in.
enum class StatsMode {
    All,
    Zirk,
    Kolhoz
};

// "ВСЕ ИГРЫ", "ЗИРК", "КОЛХОЗ".
std::string stats_mode_title(StatsMode mode);

// One player's line of an archived game.
struct PlayerResult {
    std::string name;   // as stored ("name", default "")
    Money balance = 0;  // "balance", default 0
    bool operator==(const PlayerResult&) const = default;
};

// What the statistics need of one archived game (the archive's reader makes it,
// storage/archive_reader.h).
struct GameSummary {
    bool zirk = true;                   // "mode" is "zirk" or missing; anything else is KOLHOZ
    std::string completed_at;           // "completed_at"; when absent "created_at"; else ""
    std::vector<PlayerResult> players;  // the "players" entries that are objects, in turn order
};

// The summary of an archived entry, read with the defaults the completed-games screen
// applies; nothing for an entry that is not a JSON object, which that screen passes over.
std::optional<GameSummary> summarize_game(const json& entry);

// One player's panel.
struct PlayerStats {
    std::string name;               // the spelling of the player's newest game
    std::string key;                // the name key under which the player's games were gathered
    std::size_t games = 0;          // games the player is in
    std::size_t games_in_plus = 0;  // of them, games with a result above 0
    WideMoney total = 0;            // the sum of the results
    WideMoney average = 0;          // total / games, rounded half away from zero
    WideMoney best = 0;             // the highest result
    WideMoney worst = 0;            // the lowest result
    std::string last_date;          // the first ten characters of the newest game's completed_at
};

struct Statistics {
    StatsMode mode = StatsMode::All;
    std::size_t games = 0;             // archived games of the mode
    std::vector<PlayerStats> players;  // by total (highest first), then games (more first), then name
};

// Gathers the statistics of one mode from the games fed to it, newest first. Names with one
// key (see name_key) are one player.
class StatisticsBuilder {
public:
    explicit StatisticsBuilder(StatsMode mode);

    // Takes in a game when it is of the builder's mode (others are passed over). A player
    // whose key occurs twice in one game plays that game once, with the sum of the two
    // balances as the result.
    void add(const GameSummary& game);

    // The statistics of every game added so far.
    Statistics result() const;

private:
    struct Gathered {
        PlayerStats stats;
        std::string key;
        // The number of the last game the player was met in (games_ then), and the player's
        // place among that game's players: a name met again in the same game is found at once.
        std::size_t last_game = 0;
        std::size_t place = 0;
    };
    std::size_t index_of(const std::string& name);

    StatsMode mode_;
    std::size_t games_ = 0;
    std::vector<Gathered> players_;
    std::unordered_map<std::string, std::size_t> by_key_;
    std::unordered_map<std::string, std::size_t> by_spelling_;  // names met before, as stored
};

// The statistics of `games` (newest first) in one mode.
Statistics player_statistics(const std::vector<GameSummary>& games, StatsMode mode);

// ---- Sharing ----

// The statistics as shared:
//   ZIRK Dedora · статистика · ВСЕ ИГРЫ · игр: 12
//   1. Иван: +1200 ₽ за 5 игр
// one line per panel, in panel order. In both shared texts every name stands isolated
// (see isolated_name), so whatever it holds the amounts and arrows keep their places.
std::string statistics_share_text(const Statistics& stats);

// A settled game's result as shared: the app, the mode and the date and time the game was
// created (YYYY-MM-DD HH:MM), one line per player in turn order with the balance as the
// roster writes it, the table cost, then "Переводы:" and one line per transfer
// ("from → to: amount ₽"), or "Никто никому не должен" when there are none. `table_cost`
// and `transfers` are those of the calculation on show.
std::string game_result_share_text(const json& record, Money table_cost, const json& transfers);

}  // namespace zirk
