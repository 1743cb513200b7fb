#pragma once
// The archive of completed games read entry by entry: the one reader of an archived entry,
// from which the completed-games screen, the players' statistics, completion and the copies
// all take what they need, and the walk of an archive file that finds its entries.
//
// The file is read in pieces from its descriptor, never held whole: the memory of a walk is
// one entry at a time, however large the file. The walk only follows texts and brackets to
// find where each top-level entry begins and ends, so one damaged entry (bytes that are not
// JSON, nesting of any depth, a size beyond reason) hides only itself; the entries around it
// are read as usual, and a rewrite can copy its bytes unchanged from the offsets the walk
// gives.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"
#include "core/games_table.h"
#include "core/record.h"
#include "core/statistics.h"

namespace zirk {

class PendingFile;

// An archived entry larger than this is not read as a game: no game the app writes comes
// near it (its active game file is refused beyond a quarter of it).
inline constexpr std::size_t MAX_ENTRY_BYTES = std::size_t{16} << 20;

// One transfer of a game's "settlement", read with its defaults ("amount" given as text
// is read as a typed amount).
struct ArchivedTransfer {
    std::string from;
    std::string to;
    Money amount = 0;
    bool operator==(const ArchivedTransfer&) const = default;
};

// What every reader of the archive takes of one archived game.
struct ArchiveEntry {
    GameMode mode = GameMode::Zirk;           // as the views read "mode"
    std::string ended_at;                     // "completed_at", else "created_at", else ""
    std::vector<PlayerResult> players;        // of the "players" entries that are objects
    bool settlement_empty = true;             // "settlement" is missing, empty or no array
    std::vector<ArchivedTransfer> transfers;  // of the "settlement" entries that are objects
    bool completed = false;                   // "status" is the text "completed"
    bool tagged = false;                      // "app_data_id" is the text APP_DATA_ID
    std::optional<std::string> completed_at;  // "completed_at" when it is a text
    std::string created_at_json;              // "created_at" as compact JSON; "" when absent
    std::string completed_at_json;            // "completed_at" likewise
    std::vector<TableShare> shares;           // the spreadsheet's table_shares of the game
    bool operator==(const ArchiveEntry&) const = default;
};

// The reading of one parsed archive entry (a JSON object).
ArchiveEntry archive_entry_of(const json& object);

// The reading of one entry's text: nothing when it cannot be read as a game: it is not one
// JSON value (even with bytes that are not UTF-8 and lone surrogate escapes read as
// U+FFFD), is no object, nests deeper than MAX_JSON_DEPTH or is larger than MAX_ENTRY_BYTES.
// Only the keys above are built; the log and the rest are checked but never built.
std::optional<ArchiveEntry> read_archive_entry(std::string_view text);

// The whole object of one entry's text, read as read_archive_entry reads it; nothing when
// it cannot be read as a game.
std::optional<json> parse_archive_entry(std::string_view text);

// The players' statistics' summary of an entry.
GameSummary game_summary(const ArchiveEntry& entry);

// What makes two archived games the same game for a copy: "created_at", "completed_at" and
// the players' names in order.
std::string copy_identity(const ArchiveEntry& entry);

// What makes a completed game the one already archived: "created_at" and the players'
// names in order (a game completed twice carries two completion times).
std::string completion_identity(const ArchiveEntry& entry);

// What a walk found the archive file to be.
enum class ArchiveCondition {
    missing,     // there is no file
    unreadable,  // it could not be opened or read (no permission, an input error, no file)
    not_a_list,  // it does not begin as a JSON array (nothing but spaces before a "[")
    cut_off,     // it ends before its array closes
    list,        // an array from "[" to "]"; what follows the "]" is kept as it is
};

// One top-level entry of the archive file.
struct ArchiveSlot {
    std::uint64_t begin = 0;             // offset of its first byte
    std::uint64_t end = 0;               // just past its last byte (spaces around it excluded)
    const ArchiveEntry* entry = nullptr; // its reading; null when it cannot be read as a game
};

struct ArchiveWalk {
    ArchiveCondition condition = ArchiveCondition::missing;
    std::uint64_t after_open = 0;   // just past the "[" (a list or a cut-off file)
    std::uint64_t after_close = 0;  // just past the "]" (a list)
    bool tail_blank = true;         // nothing but spaces follows the "]"
    std::uint64_t last_end = 0;     // just past the last entry handed over
    std::uint64_t size = 0;         // bytes read
    std::size_t entries = 0;        // the entries found
    std::size_t unread = 0;         // of them, those that could not be read as games
    bool stopped = false;           // the walk was asked to stop before the end
};

// What tells one archive file from another, and from itself before a change: where it lies
// (device, inode), its size, its modification and change times, and hashes of its first and
// last bytes. Every write of the archive puts a new file in place; a hand edit changes at
// least its change time.
struct ArchiveStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    std::uint64_t head_hash = 0;
    std::uint64_t tail_hash = 0;
    bool operator==(const ArchiveStamp&) const = default;
};

// An archive file held open for a walk and for copying its bytes. Moving or replacing the
// file by name meanwhile does not change what is read.
class ArchiveFile {
public:
    explicit ArchiveFile(const std::filesystem::path& file);
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // missing or unreadable when the file could not be opened, not_a_list when something
    // other than a regular file is in its place; list otherwise (until a walk says more).
    ArchiveCondition opened() const { return opened_; }

    // Walks the file from its start, handing each entry to `each` as it is found (a
    // cut-off file: every entry that ends before the cut). `each` returns false to stop.
    // Stops, too, when `stop` is requested. Never throws.
    ArchiveWalk walk(const std::function<bool(const ArchiveSlot&)>& each, std::stop_token stop = {}) const;

    // Appends the bytes [begin, end) of the file to `out`; false when they cannot all be
    // read or written.
    bool copy_to(PendingFile& out, std::uint64_t begin, std::uint64_t end) const;

    // Appends the bytes [begin, end) of the file to `out`; false when they cannot all be read.
    bool read_into(std::string& out, std::uint64_t begin, std::uint64_t end) const;

    // The stamp of the file held open (storage/archive_summary.cpp); nothing when it is not
    // open or cannot be read.
    std::optional<ArchiveStamp> stamp() const;

private:
    int fd_ = -1;
    ArchiveCondition opened_ = ArchiveCondition::missing;
};

// The walk of ArchiveFile over an archive's text held in memory.
ArchiveWalk walk_archive_text(std::string_view text, const std::function<bool(const ArchiveSlot&)>& each);

}  // namespace zirk
