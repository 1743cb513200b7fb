/*
 * Turns archived games into semicolon-separated text that grows in one string: the constructor
 * puts down the mark and the header, and adding a game appends its lines. The overload that takes
 * JSON only reads, then hands what it took to the other overload, which writes the lines. That
 * overload pairs players with shares by index, so table_shares and the JSON reader must leave out
 * the same players, those that are not objects.
 */
#include "core/games_table.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

namespace {

constexpr std::string_view LINE_END = "\r\n";

// "YYYY-MM-DDTHH:MM:SS" as "YYYY-MM-DD HH:MM"; another text cut the same way, never inside
// a character.
std::string table_date(const std::string& stored) {
    // Counts up to 16 characters, not bytes: continuation bytes go with the byte before them.
    // "2024-05-03T23:41:07" is cut to "2024-05-03T23:41", then the "T" at index 10 becomes a
    // space.
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < 16 && at < stored.size(); ++taken) {
        ++at;
        while (at < stored.size() && (static_cast<unsigned char>(stored[at]) & 0xC0) == 0x80) ++at;
    }
    std::string out = stored.substr(0, at);
    if (out.size() > 10 && out[10] == 'T') out[10] = ' ';
    return out;
}

}  // namespace

std::string table_field(std::string_view text) {
    std::string field;
    field.reserve(text.size() + 3);
    // front() needs at least one character, so an empty text skips the formula check and comes
    // back empty.
    if (!text.empty()) {
        const char first = text.front();
        if (first == '=' || first == '+' || first == '-' || first == '@' || first == '\t' || first == '\r') {
            field.push_back('\'');
        }
    }
    // The "'" is in place before the quoting, so it lands inside the quotes: =A;"B" becomes
    // "'=A;""B""".
    field.append(text);
    if (field.find_first_of(";\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

GamesTable::GamesTable() {
    text_ = "\xEF\xBB\xBF";
    text_ += GAMES_TABLE_HEADER;
    text_ += LINE_END;
}

std::vector<TableShare> table_shares(const json& game) {
    std::vector<TableShare> out;
    if (!game.is_object()) return out;
    const json& players = read_array(game, "players");
    const json& payments = read_array(game, "payments");
    const auto cost_at = game.find("table_cost");
    const auto payments_at = game.find("payments");
    // read_array gives the same empty array for a missing key and for one of another type, so
    // presence and type are checked here as well. The equal sizes are what keeps payments[seat]
    // below within bounds.
    const bool settled = cost_at != game.end() && cost_at->is_number() && payments_at != game.end() &&
                         payments_at->is_array() && payments.size() == players.size();
    if (!settled) return out;
    // As the settlement splits the table: an even share, the remainder one rouble each to the
    // first seats.
    const Money seats = static_cast<Money>(players.size());
    const Money cost = read_int(game, "table_cost", 0);
    // A cost of 1000 over 3 seats gives base 333 and extra 1, so the shares are 334, 333 and 333.
    // With no seats the division is skipped.
    const Money base = seats > 0 ? cost / seats : 0;
    const Money extra = seats > 0 ? cost % seats : 0;
    for (std::size_t seat = 0; seat < players.size(); ++seat) {
        // The seat was still counted in the split, so the shares of the others do not grow.
        if (!players[seat].is_object()) continue;
        out.push_back(TableShare{base + (static_cast<Money>(seat) < extra ? 1 : 0), to_whole(payments[seat], 0)});
    }
    return out;
}

void GamesTable::add(const json& game) {
    if (!game.is_object()) return;
    std::string stored_date;
    // The key's presence decides, not its value: a null "completed_at" gives an empty date and
    // "created_at" is not tried.
    if (game.contains("completed_at")) {
        stored_date = read_text(game, "completed_at", "");
    } else if (game.contains("created_at")) {
        stored_date = read_text(game, "created_at", "");
    }
    std::vector<PlayerResult> players;
    for (const json& player : read_array(game, "players")) {
        if (player.is_object()) players.push_back(PlayerResult{read_text(player, "name", ""), read_int(player, "balance", 0)});
    }
    add(stored_date, game_mode(game), players, table_shares(game));
}

void GamesTable::add(std::string_view stored_date, GameMode mode, const std::vector<PlayerResult>& players,
                     const std::vector<TableShare>& shares) {
    ++games_;
    const bool settled = !shares.empty() && shares.size() == players.size();
    const std::string head =
        table_field(table_date(std::string(stored_date))) + ";" + mode_title(mode) + ";";
    for (std::size_t i = 0; i < players.size(); ++i) {
        const PlayerResult& player = players[i];
        text_ += head;
        text_ += table_field(player.name);
        text_ += ";" + std::to_string(player.balance) + ";";
        if (settled) {
            const TableShare& s = shares[i];
            // The cast on the first operand makes the whole sum run in WideMoney; amounts read
            // from a file can sit at the very ends of Money.
            const WideMoney net = static_cast<WideMoney>(player.balance) + s.paid - s.share;
            text_ += std::to_string(s.share) + ";" + std::to_string(s.paid) + ";" + wide_decimal(net);
        } else {
            // With the ";" already written after the balance, these two leave three empty fields,
            // so the line keeps its seven columns.
            text_ += ";;";
        }
        text_ += LINE_END;
    }
}

}  // namespace zirk
