#include "storage/archive_games.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/json_text.h"

namespace zirk {

namespace {

// The keys of a game that the completed-games screen shows, and those the statistics take.
bool shown_key(std::string_view k) {
    return k == "mode" || k == "completed_at" || k == "created_at" || k == "players" || k == "settlement";
}
bool summary_key(std::string_view k) {
    return k == "mode" || k == "completed_at" || k == "created_at" || k == "players";
}
bool table_key(std::string_view k) { return summary_key(k) || k == "table_cost" || k == "payments"; }

// Walks a text that scan_json_array accepted (so every bracket, text and number is known to
// be well formed) and builds, of each archived game, only the keys that `kept` names; the log
// and the rest of a game are stepped over without being built.
class ArchiveWalker {
public:
    ArchiveWalker(std::string_view text, std::size_t open_bracket, bool (*kept)(std::string_view))
        : p_(text.data() + open_bracket), end_(text.data() + text.size()), kept_(kept) {}

    // Hands every game (an entry that is an object) to `take` as it is built.
    template <class Take>
    void read(Take&& take, std::size_t& entries) {
        ++p_;  // "["
        space();
        if (*p_ == ']') return;
        for (;;) {
            ++entries;
            if (*p_ == '{') {
                take(game());
            } else {
                skip_value();
            }
            space();
            if (*p_ != ',') return;  // "]"
            ++p_;
            space();
        }
    }

private:
    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // From the opening quote to just past the closing one.
    void skip_text() {
        const char* from = ++p_;
        for (;;) {
            const char* quote = static_cast<const char*>(std::memchr(from, '"', static_cast<std::size_t>(end_ - from)));
            const char* run = quote;
            while (run > from && run[-1] == '\\') --run;
            from = quote + 1;
            if (((quote - run) & 1) == 0) break;  // not escaped
        }
        p_ = from;
    }

    // On to the next quote or bracket: inside a container nothing else matters. Eight bytes
    // at a time while they hold none (the log of a game is mostly indentation, keys, short
    // texts and numbers), then byte by byte.
    void to_quote_or_bracket() {
        constexpr std::uint64_t ONES = 0x0101010101010101ULL, HIGHS = 0x8080808080808080ULL;
        // The high bit of each byte of `w` that equals the byte of `c`, and maybe of some
        // bytes above the first such (the lowest mark is always right).
        const auto marks = [](std::uint64_t w, unsigned char c) {
            const std::uint64_t x = w ^ (ONES * c);
            return (x - ONES) & ~x & HIGHS;
        };
        while (std::endian::native == std::endian::little && end_ - p_ >= 8) {
            std::uint64_t w;
            std::memcpy(&w, p_, 8);
            // "[" and "]" differ from "{" and "}" by one bit, that no other byte adds to them.
            const std::uint64_t folded = w | (ONES * 0x20);
            const std::uint64_t found = marks(w, '"') | marks(folded, '{') | marks(folded, '}');
            if (found != 0) {
                p_ += std::countr_zero(found) / 8;
                return;
            }
            p_ += 8;
        }
        while (p_ != end_ && *p_ != '"' && *p_ != '{' && *p_ != '[' && *p_ != '}' && *p_ != ']') ++p_;
    }

    void skip_value() {
        if (*p_ == '"') {
            skip_text();
        } else if (*p_ == '{' || *p_ == '[') {
            int depth = 0;
            do {
                to_quote_or_bracket();
                const char c = *p_;
                if (c == '"') {
                    skip_text();
                    continue;
                }
                depth += c == '{' || c == '[' ? 1 : -1;
                ++p_;
            } while (depth > 0);
        } else {
            while (p_ != end_ && *p_ != ',' && *p_ != ']' && *p_ != '}' && *p_ != ' ' && *p_ != '\n' &&
                   *p_ != '\r' && *p_ != '\t') {
                ++p_;
            }
        }
    }

    json game() {
        json out = json::object();
        ++p_;  // "{"
        space();
        if (*p_ == '}') {
            ++p_;
            return out;
        }
        for (;;) {
            const char* key_from = p_;
            skip_text();
            std::string_view key(key_from + 1, static_cast<std::size_t>(p_ - key_from - 2));
            std::string decoded;
            if (key.find('\\') != std::string_view::npos) {
                decoded = json::parse(key_from, p_).get<std::string>();
                key = decoded;
            }
            space();
            ++p_;  // ":"
            space();
            const char* value_from = p_;
            skip_value();
            // A repeated key: the last value wins, as when the file is read whole.
            if (kept_(key)) out[std::string(key)] = json::parse(value_from, p_);
            space();
            if (*p_ != ',') break;  // "}"
            ++p_;
            space();
        }
        ++p_;
        return out;
    }

    const char* p_;
    const char* end_;
    bool (*kept_)(std::string_view);
};

}  // namespace

ArchivedGame archived_game(const json& entry) {
    ArchivedGame out;
    out.mode = game_mode(entry);
    if (entry.contains("completed_at")) {
        out.ended_at = read_text(entry, "completed_at", "");
    } else if (entry.contains("created_at")) {
        out.ended_at = read_text(entry, "created_at", "");
    }
    for (const json& player : read_array(entry, "players")) {
        if (player.is_object()) out.player_names.push_back(read_text(player, "name", ""));
    }
    const json& settlement = read_array(entry, "settlement");
    out.settlement_empty = settlement.empty();
    for (const json& transfer : settlement) {
        if (!transfer.is_object()) continue;
        ArchivedTransfer t;
        t.from = read_text(transfer, "from", "");
        t.to = read_text(transfer, "to", "");
        if (transfer.contains("amount")) {
            const json& value = transfer["amount"];
            t.amount = value.is_string() ? parse_whole_number(value.get_ref<const std::string&>()) : to_whole(value, 0);
        }
        out.transfers.push_back(std::move(t));
    }
    return out;
}

ArchivedGames read_archived_games(std::string_view text) {
    ArchivedGames out;
    const JsonArrayShape shape = scan_json_array(text);
    if (!shape.is_array) return out;
    try {
        json games = json::array();
        games.get_ref<json::array_t&>().reserve(shape.elements);
        ArchiveWalker(text, shape.open_bracket, shown_key).read([&games](json game) { games.push_back(std::move(game)); }, out.entries);
        out.games.reserve(games.size());
        for (const json& game : games) out.games.push_back(archived_game(game));
    } catch (...) {
        return ArchivedGames{};  // out of memory
    }
    return out;
}

ArchivedGames load_archived_games(const std::filesystem::path& dir) {
    const std::optional<std::string> text = read_whole_file(dir / HISTORY_PATH);
    if (!text) return {};
    return read_archived_games(*text);
}

ArchivedSummaries read_archived_summaries(std::string_view text) {
    ArchivedSummaries out;
    const JsonArrayShape shape = scan_json_array(text);
    if (!shape.is_array) return out;
    try {
        out.games.reserve(shape.elements);
        // Each game is summed up as soon as it is read: no more than one game is ever built.
        ArchiveWalker(text, shape.open_bracket, summary_key)
            .read(
                [&out](const json& game) {
                    if (std::optional<GameSummary> summary = summarize_game(game)) out.games.push_back(std::move(*summary));
                },
                out.entries);
    } catch (...) {
        return ArchivedSummaries{};  // out of memory
    }
    return out;
}

ArchivedSummaries load_archived_summaries(const std::filesystem::path& dir) {
    const std::optional<std::string> text = read_whole_file(dir / HISTORY_PATH);
    if (!text) return {};
    return read_archived_summaries(*text);
}

GamesTable read_archived_table(std::string_view text) {
    const JsonArrayShape shape = scan_json_array(text);
    if (!shape.is_array) return GamesTable{};
    try {
        GamesTable table;
        std::size_t entries = 0;
        // Each game goes into the table as soon as it is read: no more than one is ever built.
        ArchiveWalker(text, shape.open_bracket, table_key).read([&table](const json& game) { table.add(game); }, entries);
        return table;
    } catch (...) {
        return GamesTable{};  // out of memory
    }
}

GamesTable load_archived_table(const std::filesystem::path& dir) {
    const std::optional<std::string> text = read_whole_file(dir / HISTORY_PATH);
    if (!text) return {};
    return read_archived_table(*text);
}

}  // namespace zirk
