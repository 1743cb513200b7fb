#include "storage/state_writer.h"

#include <utility>

#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/json_text.h"

namespace zirk {

StateWriter::StateWriter(const std::filesystem::path& dir, Put put, Written written)
    : file_(dir / SAVE_PATH), put_(std::move(put)), written_(std::move(written)) {}

StateWriter::~StateWriter() {
    if (!thread_.joinable()) return;
    thread_.request_stop();  // what waits is written first
    thread_.join();
}

std::string StateWriter::text_of(json& state) {
    try {
        if (!state.is_object()) return {};
        state["app_data_id"] = APP_DATA_ID;
        return to_file_text(state);
    } catch (...) {
        return {};  // out of memory for the text
    }
}

std::uint64_t StateWriter::submit(std::string text) { return hand_over(Job{std::move(text), false}); }

std::uint64_t StateWriter::submit_removal(std::string instead) { return hand_over(Job{std::move(instead), true}); }

std::uint64_t StateWriter::hand_over(Job job) {
    std::uint64_t serial = 0;
    {
        const std::lock_guard lock(mutex_);
        serial = ++submitted_;
        // The thread starts with the first record, not with the writer: a start that
        // writes nothing before its first frame starts no thread for it.
        if (!thread_.joinable() && !without_thread_) {
            try {
                thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
            } catch (...) {
                without_thread_ = true;  // no thread to be had: each record is written here
            }
        }
        if (thread_.joinable()) {
            if (waiting_) ++replaced_;
            waiting_ = std::move(job);
            waiting_serial_ = serial;
            changed_.notify_all();
            return serial;
        }
    }
    const bool ok = carry_out(job);
    tell(serial, ok);
    {
        const std::lock_guard lock(mutex_);
        last_ = Outcome{serial, ok};
    }
    return serial;
}

StateWriter::Outcome StateWriter::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_ && !writing_; });
    return last_;
}

std::uint64_t StateWriter::replaced() const {
    const std::lock_guard lock(mutex_);
    return replaced_;
}

void StateWriter::run(std::stop_token stop) {
    for (;;) {
        Job job;
        std::uint64_t serial = 0;
        {
            std::unique_lock lock(mutex_);
            // Once asked to stop, the wait ends at once: a record still waiting is written
            // all the same, then the thread ends.
            changed_.wait(lock, stop, [this] { return waiting_.has_value(); });
            if (!waiting_) return;
            job = std::move(*waiting_);
            waiting_.reset();
            serial = waiting_serial_;
            writing_ = true;
        }
        const bool ok = carry_out(job);
        tell(serial, ok);  // before wait() returns, so that the news is out by then
        {
            const std::lock_guard lock(mutex_);
            writing_ = false;
            last_ = Outcome{serial, ok};
            changed_.notify_all();
        }
    }
}

bool StateWriter::carry_out(const Job& job) noexcept {
    if (!job.remove) return put(job.text);
    if (remove_file(file_)) return true;
    return !job.text.empty() && put(job.text);
}

bool StateWriter::put(std::string_view text) noexcept {
    if (text.empty()) return false;
    try {
        return put_ ? put_(file_, text) : write_file_atomically(file_, text);
    } catch (...) {
        return false;  // the given way of writing failed in its own way
    }
}

void StateWriter::tell(std::uint64_t serial, bool ok) noexcept {
    try {
        if (written_) written_(serial, ok);
    } catch (...) {
        // The listener's own failure to take the news: the outcome stays for wait().
    }
}

}  // namespace zirk
