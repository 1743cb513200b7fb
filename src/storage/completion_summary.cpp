/*
 * Counts the summary updates under way in the process, so that a thread can wait until none is
 * left, and looks for one game in the archive's summary in the background. A SummaryUpdate counts
 * from construction to destruction. A SummaryLookup starts reading when constructed, and counts()
 * waits for that reading to end.
 */
#include "storage/completion_summary.h"

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "storage/archive_reader.h"
#include "storage/archive_summary.h"

namespace zirk {

namespace {

struct Updates {
    std::mutex lock;
    std::condition_variable_any ended;  // its wait ends with a request to stop
    int under_way = 0;
};

Updates& updates() {
    static Updates u;
    return u;
}

// An update must end on the thread that began it, or this count goes wrong on both.
thread_local int updates_of_this_thread = 0;

}  // namespace

SummaryUpdate::SummaryUpdate() {
    Updates& u = updates();
    const std::lock_guard<std::mutex> hold(u.lock);
    ++u.under_way;
    ++updates_of_this_thread;
}

SummaryUpdate::~SummaryUpdate() {
    Updates& u = updates();
    {
        const std::lock_guard<std::mutex> hold(u.lock);
        --u.under_way;
        --updates_of_this_thread;
    }
    u.ended.notify_all();
}

bool wait_for_summary_updates(std::stop_token stop) noexcept {
    // A thread inside its own update would otherwise wait for itself.
    if (updates_of_this_thread > 0) return true;
    Updates& u = updates();
    std::unique_lock<std::mutex> hold(u.lock);
    // False when a stop is requested while updates remain.
    return u.ended.wait(hold, stop, [&u] { return u.under_way == 0; });
}

SummaryLookup::SummaryLookup(const std::filesystem::path& summary, const ArchiveStamp& stamp, const std::string& identity)
    : identity_(identity) {
    try {
        // Path and stamp are copied because the caller's may be gone before the thread reads them.
        thread_ = std::jthread([this, summary, stamp] { look(summary, stamp); });
    } catch (...) {
        look(summary, stamp);  // no thread to be had
    }
}

std::optional<SummaryCounts> SummaryLookup::counts() {
    // After the join nothing writes counts_ any more, so it needs no lock.
    if (thread_.joinable()) thread_.join();
    return counts_;
}

void SummaryLookup::look(const std::filesystem::path& summary, const ArchiveStamp& stamp) noexcept {
    try {
        counts_ = read_archive_summary(summary, stamp, {}, [this](const ArchiveEntry& e) {
            if (!found_) found_ = completion_identity(e) == identity_;
        });
    } catch (...) {
        counts_.reset();  // out of memory: the summary tells nothing
    }
}

}  // namespace zirk
