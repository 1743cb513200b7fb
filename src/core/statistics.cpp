/*
 * Builds player statistics from game summaries and writes the texts for sharing.
 * StatisticsBuilder::add folds each game into one running entry per name key, and result copies
 * the entries, adds the averages and sorts them. Games must arrive newest first, because the first
 * game met fixes a player's shown name and last date. The share texts only format what they are
 * given and calculate no totals.
 */
#include "core/statistics.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/game.h"
#include "core/name_key.h"

namespace zirk {

namespace {

// The first `count` characters of a UTF-8 text (a broken sequence counts as characters of
// one byte each), never cutting a character in two.
std::string utf8_prefix(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
        // Steps over the first byte of a character, then over its continuation bytes (10xxxxxx),
        // so at always stops on a boundary. One character of "Иван" takes 2 bytes.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return std::string(text.substr(0, at));
}

// "за 1 игру", "за 3 игры", "за 5 игр", "за 21 игру"...
std::string games_phrase(std::size_t n) {
    const std::size_t tens = n % 100, ones = n % 10;
    const char* word = "игр";
    // The last digit picks the word, except for 11 to 14: 21 gives "игру" and 22 "игры", but 11,
    // 12 and 111 give "игр".
    if (ones == 1 && tens != 11) {
        word = "игру";
    } else if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) {
        word = "игры";
    }
    return "за " + std::to_string(n) + " " + word;
}

WideMoney rounded_average(WideMoney total, std::size_t games) {
    if (games == 0) return 0;
    const auto g = static_cast<WideMoney>(games);
    WideMoney q = total / g;
    const WideMoney r = total % g;  // the sign of total
    const WideMoney twice = r < 0 ? -2 * r : 2 * r;
    // Doubling the remainder compares it with one half without fractions. For -7 over 2, q is -3
    // and r is -1, twice is 2, so q becomes -4. For 7 over 3, twice is 2, below 3, and q stays 2.
    if (twice >= g) q += total < 0 ? -1 : 1;
    return q;
}

}  // namespace

std::string wide_decimal(WideMoney value) {
    // The loop below would produce no digits at all for 0.
    if (value == 0) return "0";
    const bool negative = value < 0;
    std::string digits;
    // Digit by digit from the remainder, which keeps the sign of value: no negation that
    // could overflow at the lowest value.
    while (value != 0) {
        const int d = static_cast<int>(value % 10);
        digits.push_back(static_cast<char>('0' + (d < 0 ? -d : d)));
        value /= 10;
    }
    // Digits are gathered lowest first, so the sign goes last and the reversal brings it to the
    // front: -50 is built as "05-".
    if (negative) digits.push_back('-');
    std::reverse(digits.begin(), digits.end());
    return digits;
}

std::string wide_money_text(WideMoney amount) {
    return (amount > 0 ? "+" : "") + wide_decimal(amount) + " ₽";
}

std::string stats_mode_title(StatsMode mode) {
    switch (mode) {
        case StatsMode::Zirk: return "ЗИРК";
        case StatsMode::Kolhoz: return "КОЛХОЗ";
        case StatsMode::All: break;
    }
    return "ВСЕ ИГРЫ";
}

// ---- Gathering ----

StatisticsBuilder::StatisticsBuilder(StatsMode mode) : mode_(mode) {}

std::size_t StatisticsBuilder::index_of(const std::string& name) {
    // Most names recur in the same spelling: their key is worked out once.
    const auto known = by_spelling_.find(name);
    if (known != by_spelling_.end()) return known->second;
    std::string key = name_key(name);
    // The index is that of the entry about to be appended, and a known key keeps its old one.
    // Indexes stay valid when players_ grows and moves its entries, which pointers would not.
    auto [at, made] = by_key_.try_emplace(key, players_.size());
    if (made) {
        Gathered g;
        g.key = std::move(key);
        players_.push_back(std::move(g));
    }
    // Several spellings may lead to one entry, and each is remembered separately.
    by_spelling_.emplace(name, at->second);
    return at->second;
}

void StatisticsBuilder::add(const GameSummary& game) {
    if ((mode_ == StatsMode::Zirk && !game.zirk) || (mode_ == StatsMode::Kolhoz && game.zirk)) return;
    // Counted up before use, so game numbers begin at 1 and a last_game of 0 means the player has
    // not been met yet.
    ++games_;
    // This game's result per player, a player named twice taking the sum of both lines.
    struct InGame {
        std::size_t player;
        WideMoney result;
        const std::string* spelling;
    };
    // Lines are merged before they reach the totals, because best, worst and games_in_plus need
    // the result of the whole game. Lines of +100 and -30 for one player count as one game with
    // +70.
    std::vector<InGame> here;
    here.reserve(game.players.size());
    for (const PlayerResult& line : game.players) {
        const std::size_t player = index_of(line.name);
        Gathered& met = players_[player];
        // Comparing game numbers shows a repeated name without resetting any marks between games.
        // The place is valid only while the numbers match, since here is new for each game.
        if (met.last_game == games_) {
            here[met.place].result += line.balance;
        } else {
            met.last_game = games_;
            met.place = here.size();
            here.push_back(InGame{player, line.balance, &line.name});
        }
    }
    for (const InGame& g : here) {
        PlayerStats& s = players_[g.player].stats;
        if (s.games == 0) {
            // The first game met is the player's newest.
            s.name = trim_name(*g.spelling);
            s.last_date = utf8_prefix(game.completed_at, 10);
            // Both start from a real result. Starting from 0 would give a player with only losses
            // a best result of 0.
            s.best = s.worst = g.result;
        } else {
            s.best = std::max(s.best, g.result);
            s.worst = std::min(s.worst, g.result);
        }
        ++s.games;
        if (g.result > 0) ++s.games_in_plus;
        s.total += g.result;
    }
}

Statistics StatisticsBuilder::result() const {
    Statistics out;
    out.mode = mode_;
    out.games = games_;
    std::vector<const Gathered*> order;
    order.reserve(players_.size());
    for (const Gathered& g : players_) {
        if (g.stats.games > 0) order.push_back(&g);
    }
    // Swapping a and b in the first two fields sorts them downward, while key and name sort
    // upward. Keys differ between entries, so no two compare as equal and the order is the same on
    // every call.
    std::sort(order.begin(), order.end(), [](const Gathered* a, const Gathered* b) {
        // Highest total first, then more games, then by name (its key, then its spelling).
        return std::tie(b->stats.total, b->stats.games, a->key, a->stats.name) <
               std::tie(a->stats.total, a->stats.games, b->key, b->stats.name);
    });
    out.players.reserve(order.size());
    for (const Gathered* g : order) {
        // Works on a copy, so the builder keeps its running sums and can take more games after a
        // call to result.
        PlayerStats s = g->stats;
        s.key = g->key;
        s.average = rounded_average(s.total, s.games);
        out.players.push_back(std::move(s));
    }
    return out;
}

Statistics player_statistics(const std::vector<GameSummary>& games, StatsMode mode) {
    StatisticsBuilder builder(mode);
    for (const GameSummary& game : games) builder.add(game);
    return builder.result();
}

// ---- Sharing ----

std::string statistics_share_text(const Statistics& stats) {
    std::string out = "ZIRK Dedora · статистика · " + stats_mode_title(stats.mode) +
                      " · игр: " + std::to_string(stats.games);
    std::size_t place = 0;
    for (const PlayerStats& p : stats.players) {
        // Numbers follow the panel order, so players with equal totals still get different places.
        out += "\n" + std::to_string(++place) + ". " + isolated_name(p.name) + ": " + wide_money_text(p.total) + " " +
               games_phrase(p.games);
    }
    return out;
}

std::string game_result_share_text(const json& record, Money table_cost, const json& transfers) {
    std::string out = "ZIRK Dedora · " + mode_title(record);
    // "YYYY-MM-DDTHH:MM:SS" as "YYYY-MM-DD HH:MM".
    std::string when = utf8_prefix(read_text(record, "created_at", ""), 16);
    // The length test comes first because the stored text may be shorter. An empty one also drops
    // the separator below.
    if (when.size() > 10 && when[10] == 'T') when[10] = ' ';
    if (!when.empty()) out += " · " + when;
    for (const json& player : read_array(record, "players")) {
        if (!player.is_object()) continue;
        // This is the balance stored in the record, without the table payment and share that the
        // transfers take into account.
        out += "\n" + isolated_name(read_text(player, "name", "")) + ": " + money_text(read_int(player, "balance", 0));
    }
    out += "\nСтол: " + std::to_string(table_cost) + " ₽";
    out += "\nПереводы:";
    bool any = false;
    if (transfers.is_array()) {
        for (const json& t : transfers) {
            if (!t.is_object()) continue;
            out += "\n" + isolated_name(read_text(t, "from", "")) + " → " + isolated_name(read_text(t, "to", "")) + ": " +
                   std::to_string(read_int(t, "amount", 0)) + " ₽";
            // Set only for entries that are objects, so a value that is not an array, or an array
            // without objects, ends with the line saying that nobody owes anything.
            any = true;
        }
    }
    if (!any) out += "\nНикто никому не должен";
    return out;
}

}  // namespace zirk
