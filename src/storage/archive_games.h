#pragma once
// The archive of completed games as its views show it: of each game only what the
// completed-games screen and the players' statistics take (see archive_reader.h, whose one
// reader of an entry both use), with what could not be read counted, not hidden.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <utility>
#include <vector>

#include "core/games_table.h"
#include "core/statistics.h"
#include "storage/archive_reader.h"

namespace zirk {

// The completed-games screen's panel of one game is made from its whole entry.
using ArchivedGame = ArchiveEntry;

struct ArchivedGames {
    ArchiveCondition condition = ArchiveCondition::missing;
    std::vector<ArchivedGame> games;  // the entries read as games, in archive order
    std::size_t entries = 0;          // all the entries of the archive
    std::size_t unread = 0;           // of them, those passed over as unreadable
};

// Where the views find the archive: the data folder, and the file of its summary in the
// cache folder (storage/archive_summary.h; none when empty). A data folder alone converts.
struct ArchiveSource {
    ArchiveSource(std::filesystem::path data_folder, std::filesystem::path summary_file = {})
        : folder(std::move(data_folder)), summary(std::move(summary_file)) {}
    std::filesystem::path folder;
    std::filesystem::path summary;
};

// The archive file of the data folder, read entry by entry. A file that is not a list has
// no entries; of a file cut off before its end, the entries before the cut. An empty result
// when `stop` was requested. With a summary file, the games come from the summary while it
// is the archive's own, and otherwise from a walk of the archive that makes the summary
// again on its way: the same games, counts and condition either way.
ArchivedGames load_archived_games(const ArchiveSource& source, std::stop_token stop = {});

// The same walk handing each game to `take` as soon as it is read, keeping none of them (the
// result's `games` stays empty): what a view keeps of an archive is only what it makes of it.
ArchivedGames load_archived_games(const ArchiveSource& source, std::stop_token stop,
                                  const std::function<void(const ArchivedGame&)>& take);

// The archive as the players' statistics take it: the summary of every game the
// completed-games screen shows, in the same order.
struct ArchivedSummaries {
    ArchiveCondition condition = ArchiveCondition::missing;
    std::vector<GameSummary> games;
    std::size_t entries = 0;
    std::size_t unread = 0;
};

ArchivedSummaries load_archived_summaries(const ArchiveSource& source, std::stop_token stop = {});

// The archive as one table for a spreadsheet (core/games_table.h): the lines of every game
// the completed-games screen shows, in its order, each from what the archive's reader takes
// of its entry (a damaged one passed over), one entry at a time. Empty for an archive that
// is missing, cannot be read or is no list.
GamesTable load_archived_table(const std::filesystem::path& dir);

}  // namespace zirk
