#pragma once
// The known players of a data folder's archive, read on a thread of their own (the archive
// has no limit) and kept until the archive file changes, so that opening the setup never
// waits for the archive.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>

#include "core/known_players.h"
#include "storage/archive_games.h"

namespace zirk {

class KnownPlayersCache {
public:
    KnownPlayersCache() = default;
    ~KnownPlayersCache();  // waits for a reading under way
    KnownPlayersCache(const KnownPlayersCache&) = delete;
    KnownPlayersCache& operator=(const KnownPlayersCache&) = delete;

    // The players as last read: none before the first reading has ended.
    const std::vector<KnownPlayer>& players() const { return players_; }
    // True while a reading is under way.
    bool loading() const { return reading_ != nullptr; }

    // When the archive of `source` is not the file the players were read from (its size or
    // time of change differ, or it came or went), reads it anew on a thread of its own and
    // then, on the interface thread, takes in what was read and runs `ready`. `owner` is the
    // interface object that outlives the cache, which the result is handed to. While a
    // reading is under way, only `ready` takes the place of the one given before.
    void refresh(const ArchiveSource& source, QObject* owner, std::function<void()> ready);

private:
    // What marks one version of the archive file: no size when there is no file.
    struct Stamp {
        std::optional<std::uintmax_t> size;
        std::filesystem::file_time_type changed{};
        bool operator==(const Stamp&) const = default;
    };
    struct Reading;

    std::vector<KnownPlayer> players_;
    std::optional<Stamp> read_from_;
    std::shared_ptr<Reading> reading_;
    std::function<void()> ready_;
};

}  // namespace zirk
