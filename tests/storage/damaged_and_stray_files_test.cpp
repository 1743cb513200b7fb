// A game file that is not a game of the app is told apart and kept aside, never destroyed;
// the temporary files of writes cut off before their rename are swept, and nothing else.
#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <initializer_list>
#include <time.h>

#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/temp_folder.h"
#include "support/small_disk.h"

namespace zirk {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;
using Names = std::vector<std::string>;

std::string game_of(int players) {
    json list = json::array();
    for (int i = 0; i < players; ++i) list.push_back({{"name", "Игрок " + std::to_string(i + 1)}, {"balance", 0}});
    return json{{"app_data_id", APP_DATA_ID}, {"status", "running"}, {"players", list}}.dump();
}

// Sets a file's modification time `seconds` into the past.
void age(const std::filesystem::path& file, int seconds) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct timespec times[2] = {now, now};
    times[0].tv_sec -= seconds;
    times[1].tv_sec -= seconds;
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << file;
}

TEST(StoredState, ReadingTellsAGameFromAFileToKeepAside) {
    const std::string tag = std::string("\"app_data_id\": \"") + APP_DATA_ID + "\"";
    const struct {
        const char* what;
        std::string content;
        StoredState condition;
    } cases[] = {
        {"two players", game_of(2), StoredState::game},
        {"five players", game_of(5), StoredState::game},
        {"a game missing only its last brace", game_of(3).substr(0, game_of(3).size() - 1), StoredState::unreadable},
        {"an empty file", "", StoredState::unreadable},
        {"a JSON array", "[" + game_of(2) + "]", StoredState::unreadable},
        {"another app's tag", "{\"app_data_id\": \"OTHER\", \"players\": [{}, {}]}", StoredState::unreadable},
        {"one player", game_of(1), StoredState::unreadable},
        {"six players", game_of(6), StoredState::unreadable},
        {"the tag alone", "{" + tag + "}", StoredState::unreadable},
        {"players that are no list", "{" + tag + ", \"players\": \"Иван, Пётр\"}", StoredState::unreadable},
        {"over the size limit", "{" + tag + ", \"players\": [{}, {}], \"x\": \"" + std::string(MAX_STATE_BYTES, 'x') + "\"}",
         StoredState::unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        write_bytes(dir / SAVE_PATH, c.content);
        const LoadedState loaded = read_state(dir.path());
        EXPECT_EQ(loaded.condition, c.condition);
        EXPECT_EQ(loaded.record, load_state(dir.path()));
        EXPECT_EQ(read_bytes(dir / SAVE_PATH), c.content) << "reading changed the file";
    }
    TempFolder dir;
    EXPECT_EQ(read_state(dir.path()).condition, StoredState::none);
    EXPECT_EQ(read_state(dir.path()).record, json::object());
}

// A file that is there but cannot be opened or read may hold anything: it is neither
// missing nor damaged, for the game file and the settings alike; a regular file too large
// to be the app's stays damaged.
TEST(StoredState, AFileThatCannotBeReadIsToldApartFromAMissingOrADamagedOne) {
    const struct {
        const char* what;
        void (*make)(const std::filesystem::path&);
        bool cannot_read;
    } cases[] = {
        {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }, true},
        {"no opening", testing::make_unopenable, true},
        {"every read failing", testing::make_unreadable, true},
        {"a link to nothing", [](const std::filesystem::path& f) { std::filesystem::create_symlink("gone", f); }, true},
        {"too large", [](const std::filesystem::path& f) { write_bytes(f, std::string(MAX_STATE_BYTES + 1, ' ')); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        c.make(dir / SAVE_PATH);
        c.make(dir / SETTINGS_PATH);
        EXPECT_EQ(read_state(dir.path()).condition, c.cannot_read ? StoredState::cannot_read : StoredState::unreadable);
        const LoadedSettings settings = read_settings(dir.path());
        EXPECT_EQ(settings.cannot_read, c.cannot_read);
        EXPECT_EQ(settings.settings, default_settings());
        EXPECT_EQ(dir.names(), (Names{SETTINGS_PATH, SAVE_PATH})) << "reading moved something";
    }
}

TEST(StoredState, AFileSetAsideKeepsEveryByteUnderADatedNameNeverTakenTwice) {
    TempFolder dir;
    const std::string base = std::string(UNREADABLE_STATE_PREFIX) + "20240501-213005";
    const std::string contents[] = {game_of(3).substr(0, 40), "[]", game_of(7)};
    for (const std::string& content : contents) {
        write_bytes(dir / SAVE_PATH, content);
        ASSERT_TRUE(set_aside_state(dir.path(), "2024-05-01T21:30:05"));
        EXPECT_FALSE(std::filesystem::exists(dir / SAVE_PATH));
    }
    EXPECT_EQ(dir.names(), (Names{base, base + "-2", base + "-3"}));
    EXPECT_EQ(read_bytes(dir / base), contents[0]);
    EXPECT_EQ(read_bytes(dir / (base + "-2")), contents[1]);
    EXPECT_EQ(read_bytes(dir / (base + "-3")), contents[2]);

    EXPECT_TRUE(set_aside_state(dir.path(), "2024-05-01T21:30:05")) << "with no file there is nothing to keep";
    EXPECT_EQ(dir.names().size(), 3u);

    // An archive set aside in the same second takes nothing from the game file's names.
    write_bytes(dir / HISTORY_PATH, "garbage");
    write_bytes(dir / SAVE_PATH, "garbage too");
    json game = {{"status", "completed"}, {"players", json::array()}};
    ASSERT_TRUE(append_history(dir.path(), game, "2024-05-01T21:30:05"));
    ASSERT_TRUE(set_aside_state(dir.path(), "2024-05-01T21:30:05"));
    EXPECT_EQ(read_bytes(dir / (base + "-4")), "garbage too");
    EXPECT_EQ(read_bytes(dir / (std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005")), "garbage");
}

TEST(StoredState, WhenTheFileCannotBeMovedItStaysAndTheFailureIsReported) {
    testing::MountedFolder dir = testing::MountedFolder::freezable();
    if (!dir.available()) GTEST_SKIP() << "this system lets no test mount a folder read-only";
    write_bytes(dir / SAVE_PATH, "{\"broken\": ");
    ASSERT_TRUE(dir.freeze());
    EXPECT_FALSE(set_aside_state(dir.path(), "2024-05-01T21:30:05"));
    EXPECT_EQ(read_bytes(dir / SAVE_PATH), "{\"broken\": ");
    EXPECT_EQ(dir.names(), Names{SAVE_PATH});
    EXPECT_FALSE(delete_state(dir.path())) << "a failed deletion was reported as done";
    EXPECT_EQ(read_state(dir.path()).condition, StoredState::unreadable);
}

TEST(StrayTemporaries, OnlyTheAppsOwnOldTemporaryFilesAreSwept) {
    TempFolder dir;
    const struct {
        std::string name;
        int age_seconds;
        bool swept;
    } files[] = {
        {".zirk_dedora_state.json.tmp-AbC123", 61, true},
        {".zirk_dedora_history.json.tmp-zzzzzz", 3600, true},
        {".zirk_dedora_settings.json.tmp-000000", 86400 * 30, true},
        {".zirk_dedora_state.json.tmp-XyZ789", 20, false},  // a write that may still be under way
        {".zirk_dedora_state.json.tmp-AbC12", 3600, false},
        {".zirk_dedora_state.json.tmp-AbC1234", 3600, false},
        {".zirk_dedora_state.json.tmp-AbC-12", 3600, false},
        {".zirk_dedora_state.json.tmp-", 3600, false},
        {"zirk_dedora_state.json.tmp-AbC123", 3600, false},
        {".zirk_dedora_backup.json.tmp-AbC123", 3600, false},
        {".ZIRK_DEDORA_STATE.JSON.tmp-AbC123", 3600, false},
        {".zirk_dedora_state.json.tmp-AbC123.old", 3600, false},
        {SAVE_PATH, 3600, false},
        {HISTORY_PATH, 3600, false},
        {SETTINGS_PATH, 3600, false},
        {std::string(UNREADABLE_STATE_PREFIX) + "20240501-213005", 3600, false},
        {"notes.txt", 3600, false},
    };
    Names kept;
    for (const auto& f : files) {
        write_bytes(dir / f.name, "bytes of " + f.name);
        age(dir / f.name, f.age_seconds);
        if (!f.swept) kept.push_back(f.name);
    }
    // A folder and a link of a temporary file's name, and the file the link points to.
    std::filesystem::create_directory(dir / ".zirk_dedora_state.json.tmp-Folder");
    age(dir / ".zirk_dedora_state.json.tmp-Folder", 3600);
    TempFolder elsewhere;
    write_bytes(elsewhere / "target", "not ours");
    age(elsewhere / "target", 3600);
    std::filesystem::create_symlink(elsewhere / "target", dir / ".zirk_dedora_history.json.tmp-Link00");
    age(dir / ".zirk_dedora_history.json.tmp-Link00", 3600);
    kept.push_back(".zirk_dedora_state.json.tmp-Folder");
    kept.push_back(".zirk_dedora_history.json.tmp-Link00");
    std::sort(kept.begin(), kept.end());

    const SweepResult r = sweep_stray_temporaries(dir.path());
    EXPECT_EQ(r.removed, 3);
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(dir.names(), kept);
    for (const auto& f : files) {
        if (!f.swept) {
            EXPECT_EQ(read_bytes(dir / f.name), "bytes of " + f.name) << f.name;
        }
    }
    EXPECT_EQ(read_bytes(elsewhere / "target"), "not ours");

    EXPECT_EQ(sweep_stray_temporaries(dir.path() / "no such folder").removed, 0);
}

// Whether the file system of `folder` makes files without a name (O_TMPFILE).
bool makes_unnamed_files(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
#else
    (void)folder;
    return false;
#endif
}

// A write killed between its first byte and its rename: the file it was replacing is whole.
// Where the file system makes files without a name nothing else is left; elsewhere the
// temporary file is, and once it is a minute old the sweep removes it.
TEST(StrayTemporaries, AWriteKilledBeforeItsRenameLeavesTheOldFileAndNothingThatStays) {
    TempFolder dir;
    json state = json::parse(game_of(2));
    ASSERT_TRUE(save_state(dir.path(), state));
    const std::string before = read_bytes(dir / SAVE_PATH);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto* pending = new PendingFile(dir / SAVE_PATH);  // never destroyed: killed mid-write
        pending->write(std::string(100000, 'x'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(read_bytes(dir / SAVE_PATH), before);
    const Names after_kill = dir.names();
    if (makes_unnamed_files(dir.path())) {
        EXPECT_EQ(after_kill, Names{SAVE_PATH}) << "a killed write left a file behind";
        return;
    }
    ASSERT_EQ(after_kill.size(), 2u);
    EXPECT_EQ(after_kill[0].rfind(".zirk_dedora_state.json.tmp-", 0), 0u) << after_kill[0];
    EXPECT_EQ(sweep_stray_temporaries(dir.path()).removed, 0) << "a fresh temporary file may be a write under way";
    age(dir / after_kill[0], 120);
    EXPECT_EQ(sweep_stray_temporaries(dir.path()).removed, 1);
    EXPECT_EQ(dir.names(), Names{SAVE_PATH});
    EXPECT_EQ(load_state(dir.path()), state);
}

// Any file the writer writes (a copy of the history beside the user's other files too)
// first sweeps what an earlier write of the same file, cut off, left there more than a
// minute ago; a fresh one, and those of other names, stay.
TEST(StrayTemporaries, EachWriteSweepsItsOwnOldLeftovers) {
    TempFolder dir;
    const std::string old_one = ".copy.json.tmp-Ab12Cd", fresh = ".copy.json.tmp-Xy34Zw", other = ".notes.json.tmp-Ab12Cd";
    for (const std::string& name : {old_one, fresh, other}) write_bytes(dir / name, "left");
    age(dir / old_one, 120);
    age(dir / other, 120);
    ASSERT_TRUE(write_file_atomically(dir / "copy.json", "[]"));
    EXPECT_EQ(dir.names(), (Names{fresh, other, "copy.json"}));
    EXPECT_EQ(read_bytes(dir / "copy.json"), "[]");
}

}  // namespace
}  // namespace zirk
