/*
 * Checks atomic writing, whole-file reading and file removal against real folders. Each test makes
 * its own TempFolder, prepares it with write_bytes, makes the call, then compares both the
 * returned result and what the folder now holds. Failures come from real obstacles, such as a
 * folder standing where the file should go, so a false result is checked together with what was
 * left on disk.
 */
#include "storage/atomic_file.h"

#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <vector>

#include "storage/temp_folder.h"
#include "support/disk_full.h"

namespace zirk {
namespace {

using testing::DiskFull;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;
using Names = std::vector<std::string>;

TEST(AtomicWrite, ReplacesTheWholeFileAndLeavesNoTemporaryBehind) {
    TempFolder dir;
    const auto file = dir / "data.json";
    // The old content is much longer than the new four bytes, so writing over it without
    // truncating would leave a tail of x's.
    write_bytes(file, std::string(10000, 'x'));
    // The pieces are joined in order and an empty one adds nothing: "ab", "" and "cd" give "abcd".
    ASSERT_TRUE(write_file_atomically(file, {"ab", "", "cd"}));
    EXPECT_EQ(read_bytes(file), "abcd");
    EXPECT_EQ(dir.names(), Names{"data.json"});
}

TEST(AtomicWrite, CreatesAMissingDataFolder) {
    TempFolder dir;
    const auto file = dir.path() / "a" / "b" / "data.json";
    ASSERT_TRUE(write_file_atomically(file, "{}"));
    EXPECT_EQ(read_bytes(file), "{}");
}

// Tests run as root, where permissions do not stop a write; these failures come from the
// shape of the folder instead.
TEST(AtomicWrite, ReportsFailureWhenTheFolderCannotExist) {
    TempFolder dir;
    write_bytes(dir / "plain", "not a folder");
    EXPECT_FALSE(write_file_atomically(dir.path() / "plain" / "data.json", "{}"));
    // Here the parent folder is itself missing and cannot be made, because "plain" above it is a
    // file.
    EXPECT_FALSE(write_file_atomically(dir.path() / "plain" / "sub" / "data.json", "{}"));
    EXPECT_EQ(read_bytes(dir / "plain"), "not a folder");
}

TEST(AtomicWrite, ReportsFailureAndCleansUpWhenTheRenameFails) {
    TempFolder dir;
    const auto target = dir / "data.json";
    std::filesystem::create_directories(target / "inside");  // a folder where the file goes
    EXPECT_FALSE(write_file_atomically(target, "{}"));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(dir.names(), Names{"data.json"}) << "a temporary file was left behind";
}

// A write that stops half way (here: the disk refuses more bytes) must leave the old file
// exactly as it was and no partial file anywhere.
TEST(AtomicWrite, AWriteCutShortLeavesTheOldFileIntact) {
    TempFolder dir;
    const auto file = dir / "data.json";
    const std::string old_content = "{\"old\": true}";
    ASSERT_TRUE(write_file_atomically(file, old_content));

    bool written = true;
    {
        // 100000 bytes cannot fit in the 4096 allowed, so the write fails part way. The block ends
        // the limit before the checks run.
        const DiskFull full(4096);
        written = write_file_atomically(file, std::string(100000, 'n'));
    }

    EXPECT_FALSE(written) << "a failed write was reported as saved";
    EXPECT_EQ(read_bytes(file), old_content);
    EXPECT_EQ(dir.names(), Names{"data.json"}) << "a temporary file was left behind";
}

TEST(ReadWholeFile, ReadsFilesOnlyAndNeverBlocks) {
    TempFolder dir;
    EXPECT_FALSE(read_whole_file(dir / "missing").has_value());
    EXPECT_FALSE(read_whole_file(dir.path()).has_value());
    const auto fifo = dir / "pipe";
    // Opening a pipe that has no writer normally blocks, so a reader that simply opened it would
    // hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(read_whole_file(fifo).has_value());

    // The length is given because the bytes hold a NUL, where a plain literal would end after "a".
    const std::string bytes("a\0b\xff", 4);
    write_bytes(dir / "f", bytes);
    EXPECT_EQ(read_whole_file(dir / "f"), bytes);
    write_bytes(dir / "empty", "");
    // An empty file gives an empty string, while a missing one gives no value.
    EXPECT_EQ(read_whole_file(dir / "empty"), std::string());
    const std::string big(3 * 1024 * 1024 + 17, 'z');
    write_bytes(dir / "big", big);
    EXPECT_EQ(read_whole_file(dir / "big"), big);
}

TEST(RemoveFile, RemovesFilesButNotFolders) {
    TempFolder dir;
    EXPECT_TRUE(remove_file(dir / "missing"));
    write_bytes(dir / "f", "x");
    EXPECT_TRUE(remove_file(dir / "f"));
    EXPECT_FALSE(std::filesystem::exists(dir / "f"));
    std::filesystem::create_directory(dir / "d");
    // The folder is empty, so a plain filesystem remove would have deleted it.
    EXPECT_FALSE(remove_file(dir / "d"));
    EXPECT_TRUE(std::filesystem::exists(dir / "d"));
}

}  // namespace
}  // namespace zirk
