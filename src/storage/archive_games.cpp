#include "storage/archive_games.h"

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "storage/archive_summary.h"
#include "storage/data_files.h"
#include "storage/completion_summary.h"

namespace zirk {

namespace {

template <class Result>
bool condition_has_entries(const Result& r) {
    return r.condition == ArchiveCondition::list || r.condition == ArchiveCondition::cut_off;
}

template <class Result, class Take>
Result load(const ArchiveSource& source, std::stop_token stop, Take take) {
    Result out;
    try {
        // A completion's summary on its way follows its archive in a moment: waited for
        // before the archive is opened, it is the summary of the archive opened. The wait
        // ends with a request to stop, which the read of the summary and the walk look at
        // before their first game: the read then ends with nothing.
        if (!source.summary.empty()) wait_for_summary_updates(stop);
        const ArchiveFile file(source.folder / HISTORY_PATH);
        if (!source.summary.empty() && file.opened() == ArchiveCondition::list) {
            if (const std::optional<ArchiveStamp> stamp = file.stamp()) {
                bool handed = false;
                const std::optional<SummaryCounts> counts =
                    read_archive_summary(source.summary, *stamp, stop, [&](const ArchiveEntry& entry) {
                        handed = true;
                        take(out, entry);
                    });
                if (stop.stop_requested()) return Result{};
                if (!counts && handed) {
                    // The summary, whole a moment ago, could not be read again: a read error.
                    Result failed;
                    failed.condition = ArchiveCondition::unreadable;
                    return failed;
                }
                if (counts) {
                    out.condition = counts->condition;
                    out.entries = counts->entries;
                    out.unread = counts->unread;
                    return out;
                }
            }
        }
        const auto each = [&](const ArchiveSlot& slot) {
            if (slot.entry != nullptr) take(out, *slot.entry);
            return true;
        };
        const ArchiveWalk walk =
            source.summary.empty() ? file.walk(each, stop) : walk_and_summarise(file, source.summary, each, stop);
        if (walk.stopped) return Result{};
        out.condition = walk.condition;
        if (!condition_has_entries(out)) {
            out.games.clear();
            return out;
        }
        out.entries = walk.entries;
        out.unread = walk.unread;
        return out;
    } catch (...) {
        Result failed;  // out of memory
        failed.condition = ArchiveCondition::unreadable;
        return failed;
    }
}

}  // namespace

ArchivedGames load_archived_games(const ArchiveSource& source, std::stop_token stop) {
    return load<ArchivedGames>(source, std::move(stop),
                               [](ArchivedGames& out, const ArchiveEntry& entry) { out.games.push_back(entry); });
}

ArchivedGames load_archived_games(const ArchiveSource& source, std::stop_token stop,
                                  const std::function<void(const ArchivedGame&)>& take) {
    return load<ArchivedGames>(source, std::move(stop),
                               [&take](ArchivedGames&, const ArchiveEntry& entry) { take(entry); });
}

ArchivedSummaries load_archived_summaries(const ArchiveSource& source, std::stop_token stop) {
    return load<ArchivedSummaries>(source, std::move(stop), [](ArchivedSummaries& out, const ArchiveEntry& entry) {
        out.games.push_back(game_summary(entry));
    });
}

GamesTable load_archived_table(const std::filesystem::path& dir) {
    try {
        GamesTable table;
        const ArchiveFile file(dir / HISTORY_PATH);
        const ArchiveWalk walk = file.walk([&table](const ArchiveSlot& slot) {
            if (slot.entry != nullptr) table.add(slot.entry->ended_at, slot.entry->mode, slot.entry->players, slot.entry->shares);
            return true;
        });
        if (walk.condition != ArchiveCondition::list && walk.condition != ArchiveCondition::cut_off) return GamesTable{};
        return table;
    } catch (...) {
        return GamesTable{};  // out of memory
    }
}

}  // namespace zirk
