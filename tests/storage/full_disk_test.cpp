// Every write of a data file on a real file system that has run out of room: the failure is
// reported, the last good file is left exactly as it was, no temporary file stays behind,
// and once there is room again the same write goes through whole.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/data_files.h"
#include "storage/state_writer.h"
#include "storage/temp_folder.h"
#include "support/small_disk.h"

namespace zirk {
namespace {

using testing::MountedFolder;
using testing::read_bytes;
using Names = std::vector<std::string>;

json game_with(const std::string& name, Money balance) {
    return json{{"mode", "zirk"},
                {"status", "running"},
                {"players", json::array({{{"name", name}, {"balance", balance}}, {{"name", "Пётр"}, {"balance", -balance}}})},
                {"ball_cost", 100},
                {"zirk_cost", 200},
                {"bank", 0},
                {"history", json::array()}};
}

struct Write {
    const char* what;
    const char* file;
    // Writes a small version of the file (`big` false) or one far larger than the room left.
    std::function<bool(const std::filesystem::path&, bool big)> run;
    std::function<json(const std::filesystem::path&)> load;
};

std::vector<Write> every_write() {
    const auto padding = [](bool big) { return big ? std::string(40000, 'Z') : std::string("Иван"); };
    return {
        {"the active game", SAVE_PATH,
         [=](const std::filesystem::path& dir, bool big) {
             json state = game_with(padding(big), big ? 200 : 100);
             return save_state(dir, state);
         },
         [](const std::filesystem::path& dir) { return load_state(dir); }},
        {"the active game, by the game file's writer", SAVE_PATH,
         [=](const std::filesystem::path& dir, bool big) {
             json state = game_with(padding(big), big ? 200 : 100);
             StateWriter writer(dir);
             writer.submit(StateWriter::text_of(state));
             return writer.wait().ok;
         },
         [](const std::filesystem::path& dir) { return load_state(dir); }},
        {"a completed game into the archive", HISTORY_PATH,
         [=](const std::filesystem::path& dir, bool big) {
             json game = game_with(padding(big), 5);
             game["status"] = "completed";
             // Another game each time: the archive takes the same game only once.
             static int games = 0;
             game["created_at"] = "2024-05-01T20:00:" + std::to_string(10 + games++ % 50);
             return append_history(dir, game, "2024-05-01T21:30:05");
         },
         [](const std::filesystem::path& dir) { return load_completed_history(dir); }},
        {"the settings", SETTINGS_PATH,
         [=](const std::filesystem::path& dir, bool big) {
             json cfg = default_settings();
             cfg["ui_sounds"] = !big;
             if (big) cfg["padding"] = padding(true);
             return save_settings(dir, cfg);
         },
         [](const std::filesystem::path& dir) { return load_settings(dir); }},
    };
}

TEST(FullDisk, AFailedWriteKeepsTheLastGoodFileWholeAndLeavesNoTemporaryFile) {
    for (const Write& w : every_write()) {
        SCOPED_TRACE(w.what);
        MountedFolder disk = MountedFolder::small_disk(64 * 1024);
        if (!disk.available()) GTEST_SKIP() << "this system lets no test mount a small file system";

        ASSERT_TRUE(w.run(disk.path(), false)) << "a small write on an empty disk failed";
        const std::string good = read_bytes(disk / w.file);
        const json good_value = w.load(disk.path());
        const std::filesystem::path filler = disk.fill(8 * 1024);
        const Names before = disk.names();

        for (int attempt = 0; attempt < 3; ++attempt) {
            EXPECT_FALSE(w.run(disk.path(), true)) << "a write that did not fit was reported as saved";
            EXPECT_EQ(read_bytes(disk / w.file), good) << "the last good file was damaged by a failed write";
            EXPECT_EQ(w.load(disk.path()), good_value);
            EXPECT_EQ(disk.names(), before) << "a failed write left a file behind";
        }

        std::filesystem::remove(filler);
        ASSERT_TRUE(w.run(disk.path(), true)) << "with room again the write still fails";
        EXPECT_NE(read_bytes(disk / w.file), good);
        EXPECT_EQ(disk.names(), Names{w.file});
    }
}

// The disk is so full that not even the temporary file can be made, then so full that the
// rename of a set-aside file is all that can still happen (a rename needs no room).
TEST(FullDisk, AFullDiskStillLetsADamagedGameFileBeSetAside) {
    MountedFolder disk = MountedFolder::small_disk(64 * 1024);
    if (!disk.available()) GTEST_SKIP() << "this system lets no test mount a small file system";
    testing::write_bytes(disk / SAVE_PATH, "{\"players\": [");
    disk.fill(0);
    json state = game_with("Иван", 100);
    EXPECT_FALSE(save_state(disk.path(), state));
    EXPECT_EQ(read_bytes(disk / SAVE_PATH), "{\"players\": [");
    EXPECT_TRUE(set_aside_state(disk.path(), "2024-05-01T21:30:05"));
    EXPECT_EQ(read_bytes(disk / (std::string(UNREADABLE_STATE_PREFIX) + "20240501-213005")), "{\"players\": [");
}

// Every change refused by the file system (a folder that became read-only) is reported.
TEST(ReadOnlyFolder, EveryWriteAndDeletionReportsItsFailure) {
    MountedFolder dir = MountedFolder::freezable();
    if (!dir.available()) GTEST_SKIP() << "this system lets no test mount a folder read-only";
    for (const Write& w : every_write()) ASSERT_TRUE(w.run(dir.path(), false)) << w.what;
    const Names before = dir.names();
    ASSERT_TRUE(dir.freeze());
    for (const Write& w : every_write()) EXPECT_FALSE(w.run(dir.path(), false)) << w.what;
    EXPECT_FALSE(delete_state(dir.path()));
    EXPECT_FALSE(clear_history(dir.path()));
    EXPECT_FALSE(set_aside_state(dir.path(), "2024-05-01T21:30:05"));
    EXPECT_EQ(dir.names(), before);
}

}  // namespace
}  // namespace zirk
