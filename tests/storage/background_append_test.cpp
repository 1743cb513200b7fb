// Completion's archive append on a thread of its own: the archive it leaves is byte for byte
// the one the append on the caller's thread leaves, in every state of the archive; the game
// archived is the record as it was handed over; the result, right or failed, reaches the
// caller once, and nothing is left half done when the object goes.
#include <atomic>
#include <string>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <functional>
#include <string_view>
#include <utility>

#include "storage/data_files.h"
#include "storage/json_text.h"
#include "storage/temp_folder.h"
#include "support/disk_full.h"

namespace zirk {
namespace {

using testing::DiskFull;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;
using Names = std::vector<std::string>;

// The two balances cancel out, as 150 and -150. The record has no app_data_id, so a tag found on
// it later was put there by the append.
json finished_game(const std::string& first_player, Money balance) {
    return json{{"version", 4},
                {"mode", "zirk"},
                {"players", json::array({{{"name", first_player}, {"balance", balance}},
                                         {{"name", "Пётр"}, {"balance", -balance}}})},
                {"bank", 0},
                {"history", json::array()},
                {"created_at", "2024-05-01T21:00:00"},
                {"completed_at", "2024-05-01T23:40:00"},
                {"status", "completed"},
                {"table_cost", 1800},
                {"payments", json::array({1800, 0})},
                {"settlement", json::array()}};
}

// What the folder holds, name by name, with each file's bytes.
std::vector<std::pair<std::string, std::string>> contents(const TempFolder& dir) {
    std::vector<std::pair<std::string, std::string>> out;
    // Names are kept beside the bytes, so comparing two folders also catches an extra, missing or
    // differently named file.
    for (const std::string& name : dir.names()) out.emplace_back(name, read_bytes(dir / name));
    return out;
}

TEST(BackgroundAppend, LeavesTheArchiveTheCallersAppendLeaves) {
    struct Case {
        const char* what;
        const char* archive;  // nullptr: no archive file
    } cases[] = {
        {"no archive yet", nullptr},
        {"an empty array", "[]"},
        {"an archive of this app", nullptr},  // filled below with one game
        {"an array laid out by hand", " [ {\"status\": \"completed\"} ,\n 7 ] "},
        {"an archive that is not an array", "{\"games\": []}"},
        {"a broken archive", "[{\"broken\""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both folders start with the same archive; one gets the append on this thread, the other
        // the append in the background.
        TempFolder on_caller, on_thread;
        std::string archive = c.archive ? c.archive : "";
        // This archive has to come from a real append, so one is made in on_caller and its bytes
        // are then given to both folders.
        if (std::string(c.what) == "an archive of this app") {
            json earlier = finished_game("Анна", 40);
            ASSERT_TRUE(append_history(on_caller.path(), earlier));
            archive = read_bytes(on_caller / HISTORY_PATH);
        }
        // An empty string stands for no file at all, so the append meets a missing archive and not
        // an empty one.
        if (!archive.empty()) {
            write_bytes(on_caller / HISTORY_PATH, archive);
            write_bytes(on_thread / HISTORY_PATH, archive);
        }
        json a = finished_game("Иван", 150);
        // Each append stamps the record it is given, so each needs its own equal copy.
        json b = a;
        // Both appends get the same fixed time. With the clock, the stamps, or the dated name of
        // an archive set aside, could differ between the folders.
        ASSERT_TRUE(append_history(on_caller.path(), a, "2024-05-01T23:40:05"));
        BackgroundAppend appending(on_thread.path(), b, "2024-05-01T23:40:05");
        // The folders can be compared only after wait() returns, since until then the append may
        // still be writing.
        EXPECT_TRUE(appending.wait());
        EXPECT_EQ(b, a) << "the caller's record is stamped the same way";
        EXPECT_EQ(contents(on_thread), contents(on_caller));
    }
}

TEST(BackgroundAppend, ArchivesTheRecordAsHandedOver) {
    TempFolder dir;
    json game = finished_game("Иван", 150);
    BackgroundAppend appending(dir.path(), game);
    EXPECT_EQ(game["app_data_id"], APP_DATA_ID) << "the caller's record carries the tag at once";
    // Copied after the constructor, so it includes the tag, and before the edits below, so it is
    // what the archive must hold.
    const json handed_over = game;
    // These edits may happen while the append is still running. If it read the caller's object,
    // the archive would show 999 and "settlement".
    game["players"][0]["balance"] = 999;
    game["status"] = "settlement";
    ASSERT_TRUE(appending.wait());
    EXPECT_TRUE(appending.wait()) << "a second wait gives the same answer";
    EXPECT_EQ(load_completed_history(dir.path()), json::array({handed_over}));
}

TEST(BackgroundAppend, TellsItsResultOnceWhenDone) {
    struct Case {
        const char* what;
        bool expected;
    } cases[] = {{"a folder that takes the archive", true},
                 {"a full disk", false},
                 {"a file where the folder should be", false},
                 {"a record that is no object", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string what = c.what;
        std::filesystem::path folder = dir.path();
        if (what == "a file where the folder should be") {
            write_bytes(dir / "plain", "x");
            // The data folder is now a regular file, so no archive can be created inside it.
            folder = dir / "plain";
        }
        // A JSON string stands in for the record that is no object. The other cases carry a name
        // of 20000 bytes, which makes the record too big for the 4096 allowed on the full disk.
        json game = what == "a record that is no object" ? json("completed") : finished_game(std::string(20000, 'Z'), 5);
        // Atomic, so the callback may set these from another thread while this one goes on.
        std::atomic<int> calls{0};
        std::atomic<bool> told{false};
        {
            // Declared before the append and so destroyed after it, which keeps the disk full
            // until the append has finished.
            std::unique_ptr<DiskFull> full;
            if (what == "a full disk") full = std::make_unique<DiskFull>(4096);
            BackgroundAppend appending(folder, game, {}, [&](bool ok) {
                told = ok;
                ++calls;
            });
            EXPECT_EQ(appending.wait(), c.expected);
            EXPECT_TRUE(appending.done());
        }
        // Counted after the object is gone, so a second call made by its destructor would show as
        // 2.
        EXPECT_EQ(calls.load(), 1);
        EXPECT_EQ(told.load(), c.expected);
        if (c.expected) {
            EXPECT_EQ(load_completed_history(folder).size(), 1u);
        } else if (what != "a file where the folder should be") {
            EXPECT_EQ(dir.names(), Names{}) << "a failed append left something behind";
        }
    }
}

TEST(BackgroundAppend, TheArchiveIsWholeWhenTheObjectGoes) {
    TempFolder dir;
    // No result is asked for in the loop. Each append builds on the archive the one before it
    // left, so a destructor that returned early could cost a game.
    for (int i = 0; i < 5; ++i) {
        json game = finished_game("Игрок " + std::to_string(i), i);
        BackgroundAppend appending(dir.path(), game);
    }  // each destructor waits for its append
    const json archive = load_completed_history(dir.path());
    // Five rounds give five games, and the last one, number 4, stands at index 0.
    ASSERT_EQ(archive.size(), 5u);
    EXPECT_EQ(archive[0]["players"][0]["name"], "Игрок 4") << "newest first";
    EXPECT_EQ(dir.names(), Names{HISTORY_PATH});
}

}  // namespace
}  // namespace zirk
