#pragma once
// The summary of the archive, kept in the cache folder so that the views of the archive need
// not walk the whole file at every opening: of each entry the archive's reader accepts as a
// game, its reading (ArchiveEntry), in archive order, and the counts of the walk.
//
// It is a cache and nothing more. It names the archive file it was made from by its stamp
// (ArchiveStamp) and is taken only while the archive has that very stamp and the summary is
// whole (its own hash checks every byte of it); any other summary (none, cut off, damaged,
// made from another archive or from this one before a change) is made again from a walk of
// the archive. Deleting it loses nothing. The archive itself is never written here.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>

#include "storage/archive_reader.h"

namespace zirk {

// The summary's file name in the cache folder.
inline constexpr const char* ARCHIVE_SUMMARY_NAME = "zirk_dedora_history.summary";

// What a summary tells of the walk of its archive besides the games.
struct SummaryCounts {
    ArchiveCondition condition = ArchiveCondition::list;  // list or cut_off
    std::size_t entries = 0;                              // all the entries of the archive
    std::size_t unread = 0;                               // of them, those not read as games
};

// The summary at `summary` when it was made from the archive whose stamp is `stamp` and is
// whole, each game handed to `take` in archive order. Nothing, with nothing handed to `take`,
// for any other summary, and when `stop` is requested before the end. Never throws.
std::optional<SummaryCounts> read_archive_summary(const std::filesystem::path& summary, const ArchiveStamp& stamp,
                                                  std::stop_token stop,
                                                  const std::function<void(const ArchiveEntry&)>& take);

// ArchiveFile::walk of `file` that makes its summary at `summary` on the way, put in place
// (replacing the one there) only when the walk went to the file's end, the file is a list or
// cut off and did not change meanwhile. A summary that cannot be written is simply not
// written: the walk is the same either way. Never throws.
ArchiveWalk walk_and_summarise(const ArchiveFile& file, const std::filesystem::path& summary,
                               const std::function<bool(const ArchiveSlot&)>& each, std::stop_token stop = {});

// The summary of the archive of the data folder `dir` made again from a walk (after the
// archive was replaced by a restore). True when it was written.
bool summarise_archive(const std::filesystem::path& dir, const std::filesystem::path& summary);

// After a completion put the game of `identity` (completion_identity) at the front of the
// archive of `dir`, whose stamp before that write was `replaced`: the summary of the new
// archive is that game before the games of the old summary, when the old summary was made
// from that very archive; a new archive of that game alone is summed up as it is. Any other
// summary is left for a view to make again. True when a summary was written. Never throws.
bool summarise_completion(const std::filesystem::path& dir, const std::filesystem::path& summary,
                          const std::optional<ArchiveStamp>& replaced, std::string_view identity);

// Whether the summary at `summary` names the archive whose stamp is `stamp`, by its last bytes
// alone (its body is neither read nor checked: read_archive_summary does that).
bool summary_names_archive(const std::filesystem::path& summary, const ArchiveStamp& stamp);

// Whether the archive of `dir` holds the game of `identity` as far as it can be told without
// walking the archive, which at start-up would hold up the first frame: told by the archive's
// first entry (where a completion puts its game, so a completion cut off after its write is
// always found), else by the summary while it is the archive's (exact then). Without a
// summary of this archive, a game further in is not looked for and the answer is false: the
// game is never taken for archived when it is not, and its completion, which looks through
// the whole archive, finds it there and writes it no second time.
bool archive_holds_identity(const std::filesystem::path& dir, const std::filesystem::path& summary,
                            std::string_view identity);

}  // namespace zirk
