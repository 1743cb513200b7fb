#pragma once
// What a completion does with the archive's summary (archive_summary.h) besides the archive:
// the summary is looked through for the game while the archive is copied, and brought up to
// date only after the completion has told its result, so that the player's notice waits for
// neither.
//
// From just before a completion's archive is put in place until its summary has followed,
// the summary names the archive before it: a read of the summary in that moment would take
// it for stale and walk the whole archive. Such reads wait for the update instead (it takes a
// few milliseconds), unless they are asked to stop meanwhile. A kill in that moment leaves the old summary, which names the old
// archive, is never taken for the new one's and is made again by the next view.
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "storage/archive_reader.h"
#include "storage/archive_summary.h"

namespace zirk {

// Marks an update of the summary under way on this thread for as long as it lives.
class SummaryUpdate {
public:
    SummaryUpdate();
    ~SummaryUpdate();
    SummaryUpdate(const SummaryUpdate&) = delete;
    SummaryUpdate& operator=(const SummaryUpdate&) = delete;
};

// Returns once no update of the summary is under way on another thread; at once on a
// thread that has one under way itself (whatever it reads then is the summary as it is).
// Called before the archive is opened, so that the summary then read is that archive's.
// False when `stop` was requested before the updates ended: the wait ends with the request.
bool wait_for_summary_updates(std::stop_token stop = {}) noexcept;

// Whether the summary at `summary`, made from the archive of `stamp`, holds the game of
// `identity` (completion_identity), and the counts it tells: read_archive_summary on a
// thread of its own while the caller goes on (here and now when no thread can be had).
// `identity` is the caller's and must outlive the lookup.
class SummaryLookup {
public:
    SummaryLookup(const std::filesystem::path& summary, const ArchiveStamp& stamp, const std::string& identity);
    SummaryLookup(const SummaryLookup&) = delete;
    SummaryLookup& operator=(const SummaryLookup&) = delete;

    // Waits for the answer: the counts, or nothing when the summary cannot tell.
    std::optional<SummaryCounts> counts();
    // Whether the game is there; only once counts() has given counts.
    bool found() const { return found_; }

private:
    void look(const std::filesystem::path& summary, const ArchiveStamp& stamp) noexcept;
    const std::string& identity_;
    std::optional<SummaryCounts> counts_;
    bool found_ = false;
    std::jthread thread_;  // last: it goes first, joined before the rest
};

}  // namespace zirk
