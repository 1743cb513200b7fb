#pragma once
// The players met in the archive of completed games, as the setup offers them while a name
// is typed: gathered from the same summaries the statistics take (newest game first), one
// per name key (see name_key), the most frequent first.
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/statistics.h"

namespace zirk {

// The most names offered at once.
inline constexpr std::size_t MAX_OFFERED_PLAYERS = 5;

struct KnownPlayer {
    std::string name;       // the spelling of the player's newest game, trimmed
    std::string key;        // the name key
    std::size_t games = 0;  // archived games the player is in
};

// Gathers the known players from the games fed to it, newest first (every mode).
class KnownPlayersBuilder {
public:
    KnownPlayersBuilder() = default;

    // Takes in every player of the game whose name is not blank; a player named twice in
    // one game is in it once.
    void add(const GameSummary& game);

    // Most games first, then the one whose newest game is the most recent.
    std::vector<KnownPlayer> result() const;

private:
    struct Gathered {
        KnownPlayer player;
        std::size_t newest = 0;     // the number of the player's newest game (1: the archive's newest)
        std::size_t last_game = 0;  // the number of the game the player was last met in
    };
    std::size_t games_ = 0;
    std::vector<Gathered> players_;
    std::unordered_map<std::string, std::size_t> by_key_;
    std::unordered_map<std::string, std::size_t> by_spelling_;  // names met before, as stored
};

// The known players of `games`, newest first. Nobody when `stop` is requested before the end,
// which it notices before each game.
std::vector<KnownPlayer> known_players(const std::vector<GameSummary>& games, std::stop_token stop = {});

// The names to offer for a field that holds `typed`: those of `known`, in its order, whose
// key starts with the key of `typed`, but for the players of `named` (the names of the
// other rows) and a name the field already holds as it is; `limit` at most.
std::vector<std::string> offered_players(const std::vector<KnownPlayer>& known, std::string_view typed,
                                         const std::vector<std::string>& named,
                                         std::size_t limit = MAX_OFFERED_PLAYERS);

}  // namespace zirk
