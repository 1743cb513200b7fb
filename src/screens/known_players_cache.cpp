#include "screens/known_players_cache.h"

#include <system_error>
#include <thread>
#include <utility>

#include <QMetaObject>

#include "storage/archive_games.h"
#include "storage/data_files.h"

namespace zirk {

namespace {

// Nobody when the archive cannot be read whole (no memory for it): the setup offers nothing then.
std::vector<KnownPlayer> read_known_players(const ArchiveSource& source) {
    try {
        const ArchivedSummaries archive = load_archived_summaries(source);
        return known_players(archive.games);
    } catch (...) {
        return {};  // out of memory, or a file system that failed in its own way: nobody offered
    }
}

}  // namespace

struct KnownPlayersCache::Reading {
    std::thread thread;
    std::vector<KnownPlayer> players;  // written by the thread before it hands them over
};

KnownPlayersCache::~KnownPlayersCache() {
    if (reading_ && reading_->thread.joinable()) reading_->thread.join();
}

void KnownPlayersCache::refresh(const ArchiveSource& source, QObject* owner, std::function<void()> ready) {
    ready_ = std::move(ready);
    if (reading_) return;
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

    auto reading = std::make_shared<Reading>();
    reading_ = reading;
    auto take_in = [this, reading] {
        if (reading_ != reading) return;
        if (reading->thread.joinable()) reading->thread.join();
        players_ = std::move(reading->players);
        reading_.reset();
        if (ready_) ready_();
    };
    try {
        reading->thread = std::thread([reading, source, owner, take_in]() noexcept {
            reading->players = read_known_players(source);
            try {
                QMetaObject::invokeMethod(owner, take_in, Qt::QueuedConnection);
            } catch (...) {
                // No memory to hand the names over: none are offered.
            }
        });
    } catch (...) {
        // No thread to be had: read here and now.
        reading->players = read_known_players(source);
        take_in();
    }
}

}  // namespace zirk
