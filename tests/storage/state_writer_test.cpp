// The writer of the game file: records written in the order handed over, only the newest of
// those that waited, every outcome told (a failure too) and the last good file kept, and
// nothing handed over lost when the writer goes.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/state_writer.h"
#include "storage/temp_folder.h"

namespace zirk {
namespace {

using testing::TempFolder;

json game_at(int balance) {
    return json{{"mode", "zirk"},
                {"status", "running"},
                {"players", json::array({{{"name", "Аня"}, {"balance", balance}}, {{"name", "Боря"}, {"balance", -balance}}})},
                {"history", json::array()},
                {"created_at", "2024-05-01T21:00:00"},
                {"version", 4}};
}

std::string text_at(int balance) {
    json game = game_at(balance);
    return StateWriter::text_of(game);
}

// A disk that notes every text it is given and holds the first write until let go; each
// write then goes to the file, or fails while `failing` is set.
class WatchedDisk {
public:
    StateWriter::Put put() {
        return [this](const std::filesystem::path& file, std::string_view text) {
            std::unique_lock lock(mutex_);
            seen_.emplace_back(text);
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            if (failing_) return false;
            lock.unlock();
            return write_file_atomically(file, text);
        };
    }
    void wait_for_writes(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return seen_.size() >= n; });
    }
    void let_go() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void fail(bool failing) {
        const std::lock_guard lock(mutex_);
        failing_ = failing;
    }
    std::vector<std::string> seen() {
        const std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> seen_;
    bool open_ = false;
    bool failing_ = false;
};

// What the writer told, in order: each write's number and outcome.
class Told {
public:
    StateWriter::Written listener() {
        return [this](std::uint64_t serial, bool ok) {
            const std::lock_guard lock(mutex_);
            told_.emplace_back(serial, ok);
        };
    }
    std::vector<std::pair<std::uint64_t, bool>> all() {
        const std::lock_guard lock(mutex_);
        return told_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<std::uint64_t, bool>> told_;
};

using Outcomes = std::vector<std::pair<std::uint64_t, bool>>;

TEST(StateWriter, WritesInOrderAndOnlyTheNewestOfThoseThatWaited) {
    TempFolder dir;
    WatchedDisk disk;
    Told told;
    StateWriter writer(dir.path(), disk.put(), told.listener());
    EXPECT_EQ(writer.submit(text_at(1)), 1u);
    disk.wait_for_writes(1);  // the first is being written
    for (int balance = 2; balance <= 5; ++balance) writer.submit(text_at(balance));
    disk.let_go();
    const StateWriter::Outcome outcome = writer.wait();
    EXPECT_EQ(outcome.serial, 5u);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(disk.seen(), (std::vector<std::string>{text_at(1), text_at(5)}))
        << "the records that waited were not given up for the newest";
    EXPECT_EQ(writer.replaced(), 3u);
    EXPECT_EQ(load_state(dir.path()), json::parse(text_at(5)));
    EXPECT_EQ(told.all(), (Outcomes{{1, true}, {5, true}})) << "each write is told, before wait() returns";
}

TEST(StateWriter, AFailedWriteIsToldAndKeepsTheLastGoodFile) {
    TempFolder dir;
    WatchedDisk disk;
    disk.let_go();
    Told told;
    StateWriter writer(dir.path(), disk.put(), told.listener());
    writer.submit(text_at(1));
    EXPECT_TRUE(writer.wait().ok);
    disk.fail(true);
    writer.submit(text_at(2));
    const StateWriter::Outcome failed = writer.wait();
    EXPECT_EQ(failed.serial, 2u);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(load_state(dir.path()), json::parse(text_at(1))) << "a failed write touched the last good file";
    // A record whose text could not be made is never written, and fails as a write would.
    disk.fail(false);
    json not_a_record = json::array({1, 2});
    writer.submit(StateWriter::text_of(not_a_record));
    EXPECT_FALSE(writer.wait().ok);
    EXPECT_EQ(not_a_record, json::array({1, 2}));
    EXPECT_EQ(disk.seen().size(), 2u);
    EXPECT_EQ(load_state(dir.path()), json::parse(text_at(1)));
    EXPECT_EQ(told.all(), (Outcomes{{1, true}, {2, false}, {3, false}}));
}

TEST(StateWriter, GoingWritesWhatWasHandedOverFirst) {
    TempFolder dir;
    WatchedDisk disk;
    {
        StateWriter writer(dir.path(), disk.put());
        writer.submit(text_at(1));
        disk.wait_for_writes(1);
        writer.submit(text_at(2));  // waits behind the first
        disk.let_go();
    }
    EXPECT_EQ(disk.seen(), (std::vector<std::string>{text_at(1), text_at(2)}));
    EXPECT_EQ(load_state(dir.path()), json::parse(text_at(2)));
    EXPECT_EQ(dir.names(), std::vector<std::string>{SAVE_PATH}) << "a write left a temporary file";
}

// A removal takes its turn among the writes: after those before it, given way to a newer
// record while it waits, and told as failed when the file cannot go.
TEST(StateWriter, ARemovalTakesItsTurn) {
    TempFolder dir;
    WatchedDisk disk;
    StateWriter writer(dir.path(), disk.put());
    writer.submit(text_at(1));
    disk.wait_for_writes(1);
    writer.submit_removal(text_at(9));
    disk.let_go();
    EXPECT_TRUE(writer.wait().ok);
    EXPECT_EQ(dir.names(), std::vector<std::string>{}) << "the file written before the removal stayed";

    writer.submit(text_at(2));
    EXPECT_TRUE(writer.wait().ok);
    EXPECT_EQ(load_state(dir.path()), json::parse(text_at(2)));

    // A folder in the file's place can be neither removed nor written over.
    std::filesystem::remove(dir / SAVE_PATH);
    std::filesystem::create_directory(dir / SAVE_PATH);
    writer.submit_removal({});
    EXPECT_FALSE(writer.wait().ok);
    writer.submit_removal(text_at(3));
    EXPECT_FALSE(writer.wait().ok);
    EXPECT_TRUE(std::filesystem::is_directory(dir / SAVE_PATH));
}

}  // namespace
}  // namespace zirk
