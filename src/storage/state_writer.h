#pragma once
// The writes of the active game file, one after another on a thread of their own, so that
// whoever hands a record over (the interface, after a press) never waits for the disk. A
// record handed over while another is being written waits; when several wait, only the
// newest is written, since each record holds the whole game. Every write is the crash-safe
// replacement of atomic_file.h, so a kill at any moment leaves the last good file.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "core/record.h"

namespace zirk {

class StateWriter {
public:
    // How a text is put in place as the file; write_file_atomically when none is given (a
    // benchmark gives one that is slower, a test one that watches).
    using Put = std::function<bool(const std::filesystem::path& file, std::string_view text)>;
    // Told on the writer's thread after each write, with the number submit() gave its record
    // and whether the file holds it now, before wait() can return with that write's outcome.
    // Whatever it throws is taken as its end.
    using Written = std::function<void(std::uint64_t serial, bool ok)>;

    // The newest write that has finished: its record's number (0 before any) and whether
    // the file holds it.
    struct Outcome {
        std::uint64_t serial = 0;
        bool ok = true;
    };

    explicit StateWriter(const std::filesystem::path& dir, Put put = {}, Written written = {});
    // Waits for every record handed over, then ends the thread.
    ~StateWriter();
    StateWriter(const StateWriter&) = delete;
    StateWriter& operator=(const StateWriter&) = delete;

    // The file's text of `state` with "app_data_id" stamped into `state` itself; empty when
    // `state` is no JSON object or its text cannot be made.
    static std::string text_of(json& state);

    // Hands a record's text (text_of) over to be written after those before it, in place of
    // one still waiting. Its number, counted from 1; a text that is empty is never written
    // and fails as its write would.
    std::uint64_t submit(std::string text);

    // Hands over the removal of the file, made in its turn like a write (and like a record,
    // giving way to a newer one while it waits): true when no file is there afterwards. Where
    // it cannot be removed, `instead` (a text_of, when not empty) is written in its place.
    std::uint64_t submit_removal(std::string instead);

    // Waits until every record handed over has been written or given way to a newer one,
    // and gives the newest write's outcome.
    Outcome wait();

    // How many records gave way to a newer one before their write began.
    std::uint64_t replaced() const;

private:
    struct Job {
        std::string text;     // what goes in the file
        bool remove = false;  // the file goes instead; `text` only where it cannot
    };
    std::uint64_t hand_over(Job job);
    void run(std::stop_token stop);
    void tell(std::uint64_t serial, bool ok) noexcept;
    bool put(std::string_view text) noexcept;
    bool carry_out(const Job& job) noexcept;

    const std::filesystem::path file_;
    Put put_;
    Written written_;

    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<Job> waiting_;          // the newest job not yet begun
    std::uint64_t waiting_serial_ = 0;
    std::uint64_t submitted_ = 0;         // the number of the newest record handed over
    std::uint64_t replaced_ = 0;
    bool writing_ = false;
    Outcome last_;
    bool without_thread_ = false;  // no thread could be started: hand_over() writes itself
    std::jthread thread_;  // last: it goes first, joined before the rest
};

}  // namespace zirk
