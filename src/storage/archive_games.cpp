#include "storage/archive_games.h"

#include <optional>
#include <string>
#include <utility>

#include "storage/data_files.h"

namespace zirk {

namespace {

template <class Result, class Take>
Result load(const std::filesystem::path& dir, std::stop_token stop, Take take) {
    Result out;
    try {
        const ArchiveFile file(dir / HISTORY_PATH);
        const ArchiveWalk walk = file.walk(
            [&](const ArchiveSlot& slot) {
                if (slot.entry != nullptr) take(out, *slot.entry);
                return true;
            },
            stop);
        if (walk.stopped) return Result{};
        out.condition = walk.condition;
        if (walk.condition == ArchiveCondition::missing || walk.condition == ArchiveCondition::unreadable ||
            walk.condition == ArchiveCondition::not_a_list) {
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

ArchivedGames load_archived_games(const std::filesystem::path& dir, std::stop_token stop) {
    return load<ArchivedGames>(dir, std::move(stop),
                               [](ArchivedGames& out, const ArchiveEntry& entry) { out.games.push_back(entry); });
}

ArchivedGames load_archived_games(const std::filesystem::path& dir, std::stop_token stop,
                                  const std::function<void(const ArchivedGame&)>& take) {
    return load<ArchivedGames>(dir, std::move(stop), [&take](ArchivedGames&, const ArchiveEntry& entry) { take(entry); });
}

ArchivedSummaries load_archived_summaries(const std::filesystem::path& dir, std::stop_token stop) {
    return load<ArchivedSummaries>(dir, std::move(stop), [](ArchivedSummaries& out, const ArchiveEntry& entry) {
        out.games.push_back(game_summary(entry));
    });
}

GamesTable load_archived_table(const std::filesystem::path& dir) {
    try {
        GamesTable table;
        const ArchiveFile file(dir / HISTORY_PATH);
        const ArchiveWalk walk = file.walk([&file, &table](const ArchiveSlot& slot) {
            if (slot.entry == nullptr) return true;
            // The table takes more of a game than the views: its entry is read whole, alone.
            std::string text;
            if (!file.read_into(text, slot.begin, slot.end)) return true;
            if (const std::optional<json> game = parse_archive_entry(text)) table.add(*game);
            return true;
        });
        if (walk.condition != ArchiveCondition::list && walk.condition != ArchiveCondition::cut_off) return GamesTable{};
        return table;
    } catch (...) {
        return GamesTable{};  // out of memory
    }
}

}  // namespace zirk
