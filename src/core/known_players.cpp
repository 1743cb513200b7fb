/*
 * Gathers the players of many games into one entry each and picks names to offer from them.
 * Spellings and keys both map to an index in players_, which stays valid because entries are only
 * appended. Games have to be fed newest first, since the first one met supplies a player's shown
 * name and recency. The builder's result is a sorted copy, and offered_players filters such a list
 * without reordering it.
 */
#include "core/known_players.h"

#include <algorithm>
#include <stop_token>
#include <tuple>
#include <utility>

#include "core/name_key.h"

namespace zirk {

void KnownPlayersBuilder::add(const GameSummary& game) {
    ++games_;
    for (const PlayerResult& line : game.players) {
        std::size_t index = 0;
        // Most names recur in the same spelling: their key is worked out once.
        const auto known = by_spelling_.find(line.name);
        if (known != by_spelling_.end()) {
            index = known->second;
        } else {
            std::string key = name_key(line.name);
            if (key.empty()) continue;  // a blank name is nobody
            // The map copies the key, so it can still be moved into the new entry. The index
            // stored is the one that entry takes when it is appended.
            auto [at, made] = by_key_.try_emplace(key, players_.size());
            if (made) {
                Gathered g;
                g.player.key = std::move(key);
                players_.push_back(std::move(g));
            }
            index = at->second;
            by_spelling_.emplace(line.name, index);
        }
        Gathered& g = players_[index];
        // Game numbers start at 1, so the 0 of a new entry matches no game. A second spelling of
        // the same player in this game stops here and is not counted again.
        if (g.last_game == games_) continue;
        g.last_game = games_;
        if (g.player.games == 0) {
            // The first game met is the player's newest.
            g.player.name = trim_name(line.name);
            g.newest = games_;
        }
        ++g.player.games;
    }
}

std::vector<KnownPlayer> KnownPlayersBuilder::result() const {
    std::vector<const Gathered*> order;
    order.reserve(players_.size());
    for (const Gathered& g : players_) order.push_back(&g);
    // Players first met in the same game keep their order in it.
    std::stable_sort(order.begin(), order.end(), [](const Gathered* a, const Gathered* b) {
        // The operands are crossed to sort games downwards and newest upwards: 6 games come before
        // 5, and of two players with 5, newest 3 comes before newest 7.
        return std::tie(b->player.games, a->newest) < std::tie(a->player.games, b->newest);
    });
    std::vector<KnownPlayer> out;
    out.reserve(order.size());
    for (const Gathered* g : order) out.push_back(g->player);
    return out;
}

std::vector<KnownPlayer> known_players(const std::vector<GameSummary>& games, std::stop_token stop) {
    KnownPlayersBuilder builder;
    for (const GameSummary& game : games) {
        if (stop.stop_requested()) return {};
        builder.add(game);
    }
    return builder.result();
}

std::vector<std::string> offered_players(const std::vector<KnownPlayer>& known, std::string_view typed,
                                         const std::vector<std::string>& named, std::size_t limit) {
    const std::string typed_key = name_key(typed);
    std::vector<std::string> named_keys;
    for (const std::string& n : named) {
        std::string key = name_key(n);
        if (!key.empty()) named_keys.push_back(std::move(key));
    }
    std::vector<std::string> out;
    for (const KnownPlayer& p : known) {
        if (out.size() >= limit) break;
        // An empty typed key matches every player, so a blank field is offered the head of the
        // list. A key shorter than the typed one never matches.
        if (p.key.compare(0, typed_key.size(), typed_key) != 0) continue;
        // Compared by spelling, not by key: with "иван" typed, "Иван" is still offered and can
        // correct the capitals.
        if (p.name == typed) continue;
        if (std::find(named_keys.begin(), named_keys.end(), p.key) != named_keys.end()) continue;
        out.push_back(p.name);
    }
    return out;
}

}  // namespace zirk
