#include "screens/known_players_cache.h"

#include <stop_token>
#include <system_error>
#include <utility>

#include "storage/archive_games.h"
#include "storage/data_files.h"

namespace zirk {

void KnownPlayersCache::refresh(const ArchiveSource& source, std::function<void()> ready) {
    ready_ = std::move(ready);
    if (loading_) return;
    const std::filesystem::path file = source.folder / HISTORY_PATH;
    Stamp now;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error) {
        now.size = size;
        now.changed = std::filesystem::last_write_time(file, error);
    }
    if (read_from_ == now) return;
    read_from_ = now;
    if (!now.size) {
        players_.clear();  // no archive: nobody to offer, nothing to read
        return;
    }

    loading_ = true;
    // Nobody when the archive cannot be read whole (no memory for it, a file system that
    // failed in its own way): the setup offers nothing then.
    read_.start<std::vector<KnownPlayer>>(
        [source](std::stop_token stop) {
            // A reading asked to stop ends within a game, handing back nobody, which nobody takes.
            const ArchivedSummaries archive = load_archived_summaries(source, stop);
            return known_players(archive.games, stop);
        },
        [this](std::vector<KnownPlayer>& read) {
            players_ = std::move(read);
            loading_ = false;
            if (ready_) ready_();
        },
        std::vector<KnownPlayer>());
}

}  // namespace zirk
