/*
 * Turns the text of one archive entry into an ArchiveEntry, or into whole JSON, and derives from
 * an entry its summary and two identity strings. read_archive_entry checks the size, scans the
 * text, mends bad bytes only when that scan fails, and then lets KeptMembers build the few members
 * that archive_entry_of reads. parse_archive_entry mends in the same way but keeps every member.
 * An entry that cannot be read comes back as nullopt, so a caller can count it and go on.
 */
#include "storage/archive_reader.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "storage/json_text.h"

namespace zirk {

namespace {

// ---- One entry ----

// The keys of a game that any reader of the archive takes.
bool kept_key(std::string_view k) {
    // A key that archive_entry_of reads must be listed here too: left out, it would look absent in
    // every entry that comes through read_archive_entry.
    return k == "mode" || k == "completed_at" || k == "created_at" || k == "players" || k == "settlement" ||
           k == "status" || k == "app_data_id" || k == "table_cost" || k == "payments";
}

// Builds, of an object text that scan_json_value accepted (so every bracket, text and
// number is known to be well formed), only the kept keys; the log and the rest of a game
// are stepped over without being built.
class KeptMembers {
public:
    explicit KeptMembers(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // Walks the members in one pass, with no bounds checks on the structure: the text must have
    // been scanned, and its first byte that is not a space must be "{".
    json read() {
        json out = json::object();
        space();
        ++p_;  // "{"
        space();
        // An empty object leaves here, since the loop below takes for granted that a key's opening
        // quote comes next.
        if (*p_ == '}') return out;
        for (;;) {
            const char* key_from = p_;
            skip_text();
            // The key without its quotes: for "mode", p_ stands 6 bytes past key_from, and 6 - 2
            // leaves 4.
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
            // A repeated key: the last value wins, as when the entry is read whole.
            if (kept_key(key)) out[std::string(key)] = json::parse(value_from, p_);
            space();
            if (*p_ != ',') break;  // "}"
            ++p_;
            space();
        }
        return out;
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
            // Counts the backslashes just before the quote: an even run is escaped pairs and the
            // quote closes the text, an odd run escapes the quote. So \\" ends the text, and \"
            // does not. The count stops at `from`, just after the quote looked at before.
            const char* run = quote;
            while (run > from && run[-1] == '\\') --run;
            from = quote + 1;
            if (((quote - run) & 1) == 0) break;  // not escaped
        }
        p_ = from;
    }

    void skip_value() {
        if (*p_ == '"') {
            skip_text();
        } else if (*p_ == '{' || *p_ == '[') {
            // One count serves both kinds of bracket, as the scan has already proved that they
            // pair up. Texts are skipped whole, so a bracket inside one is not counted.
            long depth = 0;
            do {
                while (*p_ != '"' && *p_ != '{' && *p_ != '[' && *p_ != '}' && *p_ != ']') ++p_;
                const char c = *p_;
                if (c == '"') {
                    skip_text();
                    // Goes to the loop's test, not past it: a text is met only after the opening
                    // bracket, so depth is at least 1 here.
                    continue;
                }
                depth += c == '{' || c == '[' ? 1 : -1;
                ++p_;
            } while (depth > 0);
        } else {
            // A number, true, false or null. "]" need not end it, because only members of the
            // object itself get here; arrays are stepped over above.
            while (p_ != end_ && *p_ != ',' && *p_ != '}' && *p_ != ' ' && *p_ != '\n' && *p_ != '\r' && *p_ != '\t') {
                ++p_;
            }
        }
    }

    const char* p_;
    const char* end_;
};

bool in(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// The code unit of a "\uXXXX" escape at `p` (at its backslash), or -1.
int escaped_unit(const unsigned char* p, const unsigned char* end) {
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return -1;
    int v = 0;
    for (int i = 2; i < 6; ++i) {
        const unsigned char c = p[i];
        int d;
        if (in(c, '0', '9')) {
            d = c - '0';
        } else if (in(c, 'a', 'f')) {
            d = c - 'a' + 10;
        } else if (in(c, 'A', 'F')) {
            d = c - 'A' + 10;
        } else {
            return -1;
        }
        v = v * 16 + d;
    }
    return v;
}

// The text with every byte inside a JSON text that is not part of a UTF-8 sequence, and
// every escape of half a surrogate pair that has no other half, turned into U+FFFD.
// Nothing outside the texts changes.
std::string with_replacements(std::string_view text) {
    static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size() + 16);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    bool in_text = false;
    while (p != end) {
        const unsigned char c = *p;
        if (!in_text) {
            in_text = c == '"';
            out += static_cast<char>(c);
            ++p;
            continue;
        }
        if (c == '"') {
            in_text = false;
            out += '"';
            ++p;
        } else if (c == '\\') {
            const int unit = escaped_unit(p, end);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const int low = escaped_unit(p + 6, end);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out.append(reinterpret_cast<const char*>(p), 12);
                    p += 12;
                } else {
                    out += "\\ufffd";
                    p += 6;
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                out += "\\ufffd";
                p += 6;
            } else {
                // Any other escape: its backslash and the byte after it stand as they are.
                out += '\\';
                ++p;
                // Copying the escaped byte here keeps an escaped quote from ending the text. A
                // byte from 0x80 up is left for the next turn, which checks it as UTF-8.
                if (p != end && *p < 0x80) {
                    out += static_cast<char>(*p);
                    ++p;
                }
            }
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++p;
        } else if (const std::size_t n = utf8_length(p, end); n > 0) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        } else {
            out += REPLACEMENT;
            // Steps over one byte only, so a quote or a good sequence right after the bad byte
            // still counts.
            ++p;
        }
    }
    return out;
}

// One line without indentation, so spacing in the file makes no difference to the identities.
// Bytes that are not UTF-8 are replaced, where the default handler would throw.
std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void append_names(std::string& id, const ArchiveEntry& entry) {
    for (const PlayerResult& player : entry.players) {
        // The separator goes before each name, so "ab", "c" and "a", "bc" give different strings,
        // and so do no players and one with an empty name.
        id += '\x1e';
        id += player.name;
    }
}

}  // namespace

ArchiveEntry archive_entry_of(const json& object) {
    ArchiveEntry out;
    out.mode = game_mode(object);
    // The presence of the key decides, not its type: a completed_at of null still keeps created_at
    // from being used, gives "null" as its JSON text and leaves completed_at as it was.
    if (object.contains("completed_at")) {
        out.ended_at = read_text(object, "completed_at", "");
        const json& value = object["completed_at"];
        out.completed_at_json = compact(value);
        if (value.is_string()) out.completed_at = value.get<std::string>();
    } else if (object.contains("created_at")) {
        out.ended_at = read_text(object, "created_at", "");
    }
    if (object.contains("created_at")) out.created_at_json = compact(object["created_at"]);
    const json& players = read_array(object, "players");
    out.players.reserve(players.size());
    for (const json& player : players) {
        if (player.is_object()) out.players.push_back(PlayerResult{read_text(player, "name", ""), read_int(player, "balance", 0)});
    }
    const json& settlement = read_array(object, "settlement");
    // Taken from the array as it stands, before members that are not objects are passed over: [5]
    // is not empty, yet yields no transfer.
    out.settlement_empty = settlement.empty();
    for (const json& transfer : settlement) {
        if (!transfer.is_object()) continue;
        ArchivedTransfer t;
        t.from = read_text(transfer, "from", "");
        t.to = read_text(transfer, "to", "");
        if (transfer.contains("amount")) {
            const json& value = transfer["amount"];
            // An amount may be a number or a text holding one; without the key, the transfer keeps
            // its default.
            t.amount = value.is_string() ? parse_whole_number(value.get_ref<const std::string&>()) : to_whole(value, 0);
        }
        out.transfers.push_back(std::move(t));
    }
    const auto status = object.find("status");
    // The type is tested first because get_ref throws on a value that is not a string, which would
    // lose the whole entry over one odd member.
    out.completed = status != object.end() && status->is_string() && status->get_ref<const std::string&>() == "completed";
    const auto tag = object.find("app_data_id");
    out.tagged = tag != object.end() && tag->is_string() && tag->get_ref<const std::string&>() == APP_DATA_ID;
    out.shares = table_shares(object);
    return out;
}

std::optional<ArchiveEntry> read_archive_entry(std::string_view text) {
    if (text.size() > MAX_ENTRY_BYTES) return std::nullopt;
    try {
        std::string replaced;
        if (!scan_json_value(text)) {
            replaced = with_replacements(text);
            if (!scan_json_value(replaced)) return std::nullopt;
            // From here on the view points into `replaced`, which therefore has to live as long as
            // the reading does.
            text = replaced;
        }
        const std::size_t first = text.find_first_not_of(" \n\r\t");
        // A valid value that is no object, such as 42 or [], is refused here, before KeptMembers
        // steps over its first byte unseen.
        if (first == std::string_view::npos || text[first] != '{') return std::nullopt;
        return archive_entry_of(KeptMembers(text).read());
    } catch (...) {
        return std::nullopt;  // out of memory
    }
}

std::optional<json> parse_archive_entry(std::string_view text) {
    if (text.size() > MAX_ENTRY_BYTES) return std::nullopt;
    try {
        std::optional<json> value = parse_file_text(text);
        // The mended copy is made only after the text as it stands has failed, so a good entry is
        // never altered.
        if (!value) value = parse_file_text(with_replacements(text));
        if (!value || !value->is_object()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;  // out of memory
    }
}

GameSummary game_summary(const ArchiveEntry& entry) {
    return GameSummary{entry.mode == GameMode::Zirk, entry.ended_at, entry.players};
}

std::string copy_identity(const ArchiveEntry& entry) {
    // Control characters separate the parts: JSON texts as this writes them hold none raw.
    std::string id = entry.created_at_json;
    id += '\x1f';
    id += entry.completed_at_json;
    id += '\x1f';
    append_names(id, entry);
    return id;
}

// Leaves out completed_at, unlike copy_identity: one game completed at two different times matches
// here and differs there. Neither looks at balances.
std::string completion_identity(const ArchiveEntry& entry) {
    std::string id = entry.created_at_json;
    id += '\x1f';
    append_names(id, entry);
    return id;
}

}  // namespace zirk
