#pragma once
// The known players of a data folder's archive, read off the interface thread as the views
// read the archive (background_read.h: the archive has no limit) and kept until the archive
// file changes, so that opening the setup never waits for the archive.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/known_players.h"
#include "screens/background_read.h"
#include "storage/archive_games.h"

namespace zirk {

class KnownPlayersCache {
public:
    KnownPlayersCache() = default;
    KnownPlayersCache(const KnownPlayersCache&) = delete;
    KnownPlayersCache& operator=(const KnownPlayersCache&) = delete;

    // The players as last read: none before the first reading has ended.
    const std::vector<KnownPlayer>& players() const { return players_; }
    // True while a reading is under way.
    bool loading() const { return loading_; }

    // When the archive of `source` is not the file the players were read from (its size or
    // time of change differ, or it came or went), reads it anew off the interface thread and
    // then, on the interface thread, takes in what was read and runs `ready`. While a reading
    // is under way, only `ready` takes the place of the one given before. A reading still
    // under way when the cache goes is stopped, and hands nothing back.
    void refresh(const ArchiveSource& source, std::function<void()> ready);

private:
    // What marks one version of the archive file: no size when there is no file.
    struct Stamp {
        std::optional<std::uintmax_t> size;
        std::filesystem::file_time_type changed{};
        bool operator==(const Stamp&) const = default;
    };

    std::vector<KnownPlayer> players_;
    std::optional<Stamp> read_from_;
    bool loading_ = false;
    std::function<void()> ready_;
    BackgroundRead read_;  // last: it goes first, stopping a reading under way
};

}  // namespace zirk
