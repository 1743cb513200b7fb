/*
 * Checks the files that hold the running game, the archive of finished games and the settings,
 * comparing the bytes on disk with what the storage calls return. Tests work in temporary folders:
 * a file is put there raw or through a storage call, then read back raw, through the loader, or
 * both. The save and append calls stamp the data tag into the caller's own record, so a record
 * equals its loaded form only after that call. Failures are provoked with a limited disk, a
 * regular file used as a folder, and names that are already taken.
 */
#include "storage/data_files.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

#include "storage/archive_games.h"
#include "storage/json_text.h"
#include "storage/state_writer.h"
#include "storage/temp_folder.h"
#include "support/disk_full.h"

namespace zirk {
namespace {

using testing::DiskFull;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;
using Names = std::vector<std::string>;

// The two balances cancel out (150 and -150), and the record has no app_data_id, so tests can see
// the storage calls add it. The creation time and the second name are fixed, which leaves the
// first player's name as what tells one of these games from another in the archive.
json small_game(const std::string& first_player, Money balance) {
    return json{{"version", 4},
                {"mode", "zirk"},
                {"players", json::array({{{"name", first_player}, {"balance", balance}},
                                         {{"name", "Пётр"}, {"balance", -balance}}})},
                {"ball_cost", 100},
                {"zirk_cost", 200},
                {"bank", 0},
                {"current_index", 1},
                {"direction", -1},
                {"history", json::array()},
                {"created_at", "2024-05-01T21:00:00"},
                {"status", "running"}};
}

// ---- The active game file ----

TEST(ActiveGameFile, SavesTheExactTextAndStampsTheCallersRecord) {
    TempFolder dir;
    json state = small_game("Иван", 150);
    state["history"] = json::array({{{"type", "plus"},
                                     {"timestamp", 1714589400.5},
                                     {"time_text", "21:30:00"},
                                     {"text", "Иван: ПЛЮС +150 ₽"},
                                     {"before", {{"players", json::array()}, {"bank", 0}}}}});
    ASSERT_TRUE(save_state(dir.path(), state));
    EXPECT_EQ(state["app_data_id"], APP_DATA_ID) << "the record in memory must carry the tag";
    // The expected text fixes the whole format: keys in alphabetical order whatever the order of
    // insertion, two spaces per level, an empty array as [], Cyrillic and the rouble sign as plain
    // UTF-8, and no line break after the last brace.
    EXPECT_EQ(read_bytes(dir / SAVE_PATH), R"({
  "app_data_id": "ZIRK_DEDORA_LOCAL_V1",
  "ball_cost": 100,
  "bank": 0,
  "created_at": "2024-05-01T21:00:00",
  "current_index": 1,
  "direction": -1,
  "history": [
    {
      "before": {
        "bank": 0,
        "players": []
      },
      "text": "Иван: ПЛЮС +150 ₽",
      "time_text": "21:30:00",
      "timestamp": 1714589400.5,
      "type": "plus"
    }
  ],
  "mode": "zirk",
  "players": [
    {
      "balance": 150,
      "name": "Иван"
    },
    {
      "balance": -150,
      "name": "Пётр"
    }
  ],
  "status": "running",
  "version": 4,
  "zirk_cost": 200
})");
    // This equality depends on the stamping checked above: the loaded object contains the tag, so
    // an unstamped state would differ by that one key.
    EXPECT_EQ(load_state(dir.path()), state);
}

TEST(ActiveGameFile, LoadAppliesTheAcceptanceTestsInOrder) {
    // The tag is written as a member of the object and is 37 bytes long. In the two size-limit
    // cases the text around it and around the letters adds 14 bytes, so MAX_STATE_BYTES - 37 - 14
    // letters fill the file to exactly the limit, and one more letter passes it.
    const std::string tag = std::string("\"app_data_id\": \"") + APP_DATA_ID + "\"";
    // Opened and closed in equal number, so this is well-formed JSON and only its depth can be the
    // reason for refusing it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // A file is accepted if it is within the size limit, parses as a whole, has an object at the
    // top and carries the exact tag text. The other fields are not judged, which is why version 99
    // or a text in place of the player list passes. NUL bytes are added as counted strings,
    // because a NUL inside a plain literal would end the text there.
    const struct {
        const char* what;
        std::string content;  // the file's bytes
        bool accepted;
    } cases[] = {
        {"an empty file", "", false},
        {"a JSON array", "[{" + tag + "}]", false},
        {"a bare number", "42", false},
        {"a text", "\"" + std::string(APP_DATA_ID) + "\"", false},
        {"broken text", "{" + tag + ", \"players\": [", false},
        {"an object without the tag", "{\"status\": \"running\"}", false},
        {"another tag", "{\"app_data_id\": \"ZIRK_DEDORA_LOCAL_V2\", \"status\": \"running\"}", false},
        {"the tag in lower case", "{\"app_data_id\": \"zirk_dedora_local_v1\"}", false},
        {"the tag as a number", "{\"app_data_id\": 1}", false},
        {"the tag as null", "{\"app_data_id\": null}", false},
        {"NUL bytes after the object", "{" + tag + "}" + std::string(2, '\0'), false},
        {"NUL bytes then more text", "{" + tag + "}" + std::string(1, '\0') + "garbage", false},
        {"NUL inside a text", "{" + tag + ", \"mode\": \"zi" + std::string(1, '\0') + "rk\"}", false},
        {"invalid UTF-8", "{" + tag + ", \"mode\": \"\xff\xfe\"}", false},
        {"100 000 nested arrays", "{" + tag + ", \"players\": " + deep + "}", false},
        {"100 000 open braces", std::string(100000, '{'), false},
        {"huge garbage", std::string(4 * 1024 * 1024, '7') + "x", false},
        {"a tagged object", "{" + tag + ", \"status\": \"running\"}", true},
        {"\"version\" 99", "{" + tag + ", \"version\": 99, \"status\": \"running\"}", true},
        {"strange field types", "{" + tag + ", \"players\": \"many\", \"bank\": [1], \"status\": 5}", true},
        {"a byte order mark", "\xEF\xBB\xBF{" + tag + "}", true},
        {"a huge text inside, up to the size limit",
         "{" + tag + ", \"note\": \"" + std::string(MAX_STATE_BYTES - tag.size() - 14, 'a') + "\"}", true},
        {"one byte over the size limit",
         "{" + tag + ", \"note\": \"" + std::string(MAX_STATE_BYTES - tag.size() - 13, 'a') + "\"}", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        write_bytes(dir / SAVE_PATH, c.content);
        const json loaded = load_state(dir.path());
        // empty() below is true for null as well as for an empty object, so the type is checked
        // first: a refused file has to read as an object.
        ASSERT_TRUE(loaded.is_object());
        // Guards the arithmetic of the two limit cases, so that a change to the text around the
        // letters is noticed. The garbage case has 4,194,305 bytes; a limit below 4 MiB would
        // bring it into this branch and fail it.
        if (c.content.size() >= MAX_STATE_BYTES - 1) {
            EXPECT_EQ(c.content.size(), c.accepted ? MAX_STATE_BYTES : MAX_STATE_BYTES + 1) << "the case misses the limit";
        }
        if (c.accepted) {
            // Equality with the plain parse shows that loading fills in no defaults and drops no
            // unknown fields.
            EXPECT_EQ(loaded, parse_file_text(c.content).value()) << "an accepted file must come back as parsed";
        } else {
            EXPECT_TRUE(loaded.empty()) << "start-up would have opened a file that is not the app's game";
        }
        EXPECT_EQ(read_bytes(dir / SAVE_PATH), c.content) << "reading must never change or delete the file";
    }
}

TEST(ActiveGameFile, MissingOrUnopenableFileReadsAsNoGame) {
    TempFolder dir;
    EXPECT_EQ(load_state(dir.path()), json::object());
    EXPECT_EQ(load_state(dir.path() / "no" / "such" / "folder"), json::object());
    // A folder in the file's place exists but cannot be read as a file, so existence alone must
    // not count as a stored game.
    std::filesystem::create_directory(dir / SAVE_PATH);
    EXPECT_EQ(load_state(dir.path()), json::object());
}

TEST(ActiveGameFile, DeleteRemovesTheFileAndToleratesNone) {
    TempFolder dir;
    json state = small_game("Иван", 0);
    ASSERT_TRUE(save_state(dir.path(), state));
    EXPECT_TRUE(delete_state(dir.path()));
    EXPECT_FALSE(std::filesystem::exists(dir / SAVE_PATH));
    EXPECT_TRUE(load_state(dir.path()).empty()) << "a completed game would reopen at the next start";
    // Deleting is repeatable: with the file already gone the wanted state is reached, so the
    // second call reports success too.
    EXPECT_TRUE(delete_state(dir.path()));
}

TEST(ActiveGameFile, FailedSaveIsReportedAndKeepsThePreviousGame) {
    TempFolder dir;
    json state = small_game("Иван", 100);
    ASSERT_TRUE(save_state(dir.path(), state));
    const std::string before = read_bytes(dir / SAVE_PATH);

    // A name of 20,000 letters takes this record far beyond the 4096 given to DiskFull, so the
    // failure comes from the write and not from the record, which is valid.
    json bigger = small_game(std::string(20000, 'Z'), 200);
    {
        DiskFull full(4096);
        EXPECT_FALSE(save_state(dir.path(), bigger)) << "a failed write was reported as saved";
    }
    EXPECT_EQ(read_bytes(dir / SAVE_PATH), before) << "the stored game was damaged by a failed write";
    // The single name also proves that no partly written temporary file remains beside the game.
    EXPECT_EQ(dir.names(), Names{SAVE_PATH});

    // The data folder path runs through a regular file.
    write_bytes(dir / "file", "x");
    // No folder can be created below a regular file, so this save has nowhere to write, although
    // state itself is a good record.
    EXPECT_FALSE(save_state(dir.path() / "file", state));

    // Not a record at all.
    json not_a_record = json::array({1, 2});
    // An array has no place for the tag: setting a text key on it would throw in the JSON library,
    // so the type has to be tested before stamping. The argument comes back unchanged and the
    // stored game stays.
    EXPECT_FALSE(save_state(dir.path(), not_a_record));
    EXPECT_EQ(not_a_record, json::array({1, 2}));
    EXPECT_EQ(read_bytes(dir / SAVE_PATH), before);
}

// The game file's writer with its own crash-safe write: a disk that fills up part way
// through fails the write, reported as failed, with the last good file kept and no
// temporary file left; once there is room the next record goes through.
TEST(ActiveGameFile, TheWriterReportsAFullDiskAndKeepsTheLastGoodFile) {
    TempFolder dir;
    StateWriter writer(dir.path());
    json state = small_game("Иван", 100);
    // The writer is handed finished text, not the record. wait() comes before the file is read,
    // because its result is what tells how the submitted text fared.
    writer.submit(StateWriter::text_of(state));
    ASSERT_TRUE(writer.wait().ok);
    const std::string before = read_bytes(dir / SAVE_PATH);

    json bigger = small_game(std::string(20000, 'Z'), 200);
    {
        DiskFull full(4096);
        writer.submit(StateWriter::text_of(bigger));
        EXPECT_FALSE(writer.wait().ok) << "a failed write was reported as saved";
    }
    EXPECT_EQ(read_bytes(dir / SAVE_PATH), before) << "the stored game was damaged by a failed write";
    EXPECT_EQ(dir.names(), Names{SAVE_PATH});

    // The same writer takes the same record again, now with room: an earlier failure must not
    // stick to it.
    writer.submit(StateWriter::text_of(bigger));
    EXPECT_TRUE(writer.wait().ok);
    // This holds only if text_of stamped bigger itself, because load_state gives an empty object
    // for a file without the tag.
    EXPECT_EQ(load_state(dir.path()), bigger);
}

TEST(ActiveGameFile, CreatesTheDataFolderOnFirstSave) {
    TempFolder dir;
    json state = small_game("Иван", 0);
    // The subfolder does not exist yet, so the save has to create it before it can write.
    ASSERT_TRUE(save_state(dir.path() / "zirk-dedora", state));
    EXPECT_EQ(load_state(dir.path() / "zirk-dedora"), state);
}

// ---- The archive ----

TEST(Archive, NewestFirstAndWrittenAsOneCanonicalArray) {
    TempFolder dir;
    EXPECT_EQ(load_completed_history(dir.path()), json::array());
    // The three games share one creation time and differ in the first name alone. They therefore
    // count as different games, and newest means last appended here, not latest by date.
    json first = small_game("Первый", 100);
    json second = small_game("Второй", 200);
    json third = small_game("Третий", 300);
    ASSERT_TRUE(append_history(dir.path(), first));
    EXPECT_EQ(first["app_data_id"], APP_DATA_ID);
    EXPECT_EQ(load_completed_history(dir.path()), json::array({first}));
    ASSERT_TRUE(append_history(dir.path(), second));
    ASSERT_TRUE(append_history(dir.path(), third));

    const json expected = json::array({third, second, first});
    EXPECT_EQ(load_completed_history(dir.path()), expected);
    // Three appends in a row must give the same bytes as serialising the array at once; otherwise
    // the layout would drift with each completed game.
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), to_file_text(expected))
        << "the archive text must be exactly the whole array written afresh";
    EXPECT_EQ(dir.names(), Names{HISTORY_PATH});
}

TEST(Archive, KeepsTheFullRecord) {
    TempFolder dir;
    json game = small_game("Иван", 0);
    game["mode"] = "kolhoz";
    game["color_balls"] = json::array({{{"name", "Красный"}, {"hex", "#d43d38"}, {"cost", 300}}});
    game["history"] = json::array({{{"type", "plus"}, {"timestamp", 1714589400.75}, {"text", "Иван: ПЛЮС"}}});
    game["settlement"] = json::array({{{"from", "Пётр"}, {"to", "Иван"}, {"amount", 150}}});
    game["status"] = "completed";
    ASSERT_TRUE(append_history(dir.path(), game));
    // An empty settlement is a result in its own right and must come back as an empty array, not
    // as a missing key.
    json empty_settlement = small_game("Анна", 0);
    empty_settlement["settlement"] = json::array();
    ASSERT_TRUE(append_history(dir.path(), empty_settlement));
    const json archive = load_completed_history(dir.path());
    ASSERT_EQ(archive.size(), 2u);
    // The later append sits at index 0, so the first game has moved to index 1.
    EXPECT_EQ(archive[1], game);
    EXPECT_EQ(archive[0]["settlement"], json::array());
}

TEST(Archive, AppendsToAnyReadableArrayWhateverItsLayout) {
    const json game = small_game("Иван", 50);
    // These lists differ in spacing, in a leading byte order mark and in entries that are no
    // games. An append has to find the list's start in each and keep what it holds.
    const struct {
        std::string content;
        json entries_before;
    } cases[] = {
        {"[]", json::array()},
        {" [ \n ] \n", json::array()},
        {"[1,\"два\",{\"x\":[]}]", json::array({1, "два", {{"x", json::array()}}})},
        {"\xEF\xBB\xBF  [null]  ", json::array({nullptr})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        TempFolder dir;
        write_bytes(dir / HISTORY_PATH, c.content);
        // append_history stamps its argument, so each case works on a copy and the shared game
        // stays untagged. The stamped copy is then what the archive must hold in front.
        json copy = game;
        ASSERT_TRUE(append_history(dir.path(), copy));
        json expected = c.entries_before;
        expected.insert(expected.begin(), copy);
        EXPECT_EQ(load_completed_history(dir.path()), expected);
        EXPECT_EQ(dir.names(), Names{HISTORY_PATH}) << "a readable archive was set aside";
    }
}

TEST(Archive, ClearingDeletesTheFileAndTheNextGameStartsAfresh) {
    TempFolder dir;
    EXPECT_TRUE(clear_history(dir.path())) << "clearing with no archive must still succeed";
    json a = small_game("А", 1);
    json b = small_game("Б", 2);
    ASSERT_TRUE(append_history(dir.path(), a));
    EXPECT_TRUE(clear_history(dir.path()));
    // Clearing removes the file instead of emptying it. The loader gives an empty array either
    // way, so the file itself is checked.
    EXPECT_FALSE(std::filesystem::exists(dir / HISTORY_PATH));
    EXPECT_EQ(load_completed_history(dir.path()), json::array());
    ASSERT_TRUE(append_history(dir.path(), b));
    EXPECT_EQ(load_completed_history(dir.path()), json::array({b}));
}

TEST(Archive, LoadReturnsNothingButArrays) {
    // This loader takes the file whole or not at all: one broken entry costs the entire list. The
    // length 3 is passed because the NUL would otherwise end the text after the first bracket. In
    // the UTF-8 case 0xC3 opens a two-byte character that 0x28 cannot continue.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        // clang-format off
        {"an object", "{\"a\": 1}"}, {"a number", "7"}, {"broken text", "[{\"a\": 1},"},
        {"an empty file", ""}, {"NUL bytes", std::string("[\0]", 3)}, {"invalid UTF-8", "[\"\xc3\x28\"]"},
        // clang-format on
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        write_bytes(dir / HISTORY_PATH, c.content);
        EXPECT_EQ(load_completed_history(dir.path()), json::array());
    }
    TempFolder dir;
    write_bytes(dir / HISTORY_PATH, "[1, \"x\", {\"status\": \"completed\"}]");
    EXPECT_EQ(load_completed_history(dir.path()), json::parse("[1, \"x\", {\"status\": \"completed\"}]"))
        << "entries are passed on unchecked";
}

// An archive that cannot be read must not be overwritten by the next completion: it is
// kept under a dated name, so that the games in it can still be recovered by hand.
TEST(Archive, AnUnreadableArchiveIsSetAsideBeforeANewOneStarts) {
    // The clock text 2024-05-01T21:30:05 appears in the name as 20240501-213005: dashes and colons
    // go, and the T turns into a dash.
    const std::string aside = std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005";
    for (const std::string& content : {std::string("[{\"broken\": "), std::string("{\"not\": \"an array\"}"),
                                       std::string(100000, '[')}) {
        SCOPED_TRACE(content.substr(0, 40));
        TempFolder dir;
        write_bytes(dir / HISTORY_PATH, content);
        json game = small_game("Иван", 10);
        // The append succeeds because moving the damaged file away frees its name. None of the
        // three contents has a whole list entry to carry over, so the new archive holds this one
        // game.
        ASSERT_TRUE(append_history(dir.path(), game, "2024-05-01T21:30:05"));
        EXPECT_EQ(read_bytes(dir / aside), content) << "the unreadable archive was lost";
        EXPECT_EQ(load_completed_history(dir.path()), json::array({game}));
        // The archive's name is the beginning of the aside name, so it comes first in sorted
        // order.
        EXPECT_EQ(dir.names(), (Names{HISTORY_PATH, aside})) << "a temporary file was left behind";
    }
}

// A completion copies every entry it does not add itself byte for byte, read or not; only
// a file that is no list is set aside, a cut-off one after giving up its whole entries.
TEST(Archive, ACompletionKeepsEveryOtherEntryAsItsBytesStand) {
    const std::string aside = std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005";
    const std::string old_game = R"({"created_at": "old", "players": [{"name": "Ив\u0430н"}], "k": "\ud800 )" "\xff" R"("})";
    const struct {
        const char* what;
        std::string content;
        std::string kept_after;  // the bytes after the new entry; of a set-aside file, its whole entries
        bool set_aside;
    } cases[] = {
        {"entries that cannot be read, odd spacing and bytes after the list",
         "\xEF\xBB\xBF [ 7 ,\t" + old_game + R"(, {"mode": tru}, )" + std::string(3000, '[') + std::string(3000, ']') + "\n] tail", "", false},
        {"an empty list with bytes after it", "[ ] x", "", false},
        {"cut off in an entry", "[" + old_game + ",\n  7, {\"players\": [", old_game + ",\n  7", true},
        {"cut off after a whole entry", "[  " + old_game, old_game, true},
        {"cut off before any entry", "[ ", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        write_bytes(dir / HISTORY_PATH, c.content);
        json game = small_game("Иван", 10);
        const HistoryAppend r = add_to_history(dir.path(), game, "2024-05-01T21:30:05");
        ASSERT_TRUE(r.ok);
        const std::string alone = to_file_text(json::array({game}));
        // to_file_text puts a bracket and a line break before the single game and a line break and
        // a bracket after it. Cutting two bytes off each end leaves the entry with its
        // indentation, the form in which it enters an archive.
        const std::string entry = alone.substr(2, alone.size() - 4);
        const std::string after = read_bytes(dir / HISTORY_PATH);
        if (c.set_aside) {
            EXPECT_EQ(r.set_aside, aside);
            EXPECT_EQ(read_bytes(dir / aside), c.content) << "the damaged archive was lost";
            // The incomplete last entry goes, together with the comma before it: of a game, 7 and
            // a cut-off object, the game and 7 follow the new entry. With no whole entry to keep,
            // the file equals a fresh archive.
            EXPECT_EQ(after, c.kept_after.empty() ? alone : "[\n" + entry + ",\n  " + c.kept_after + "\n]");
        } else {
            EXPECT_EQ(r.set_aside, "");
            // The new entry goes directly behind the first bracket. With a byte order mark and one
            // blank in front, that is offset 5.
            const std::size_t open = c.content.find('[') + 1;
            // A comma is due only if the list already has entries, told here by a 7 standing
            // before the first closing bracket. In "[ ] x" there is no 7, find gives npos, and a
            // line break is expected instead.
            EXPECT_EQ(after, c.content.substr(0, open) + "\n" + entry + (c.content.find(']') > c.content.find('7') ? "," : "\n") +
                                 c.content.substr(open));
        }
        // Read entry by entry, the new game is found even where its neighbours cannot be parsed.
        EXPECT_EQ(load_archived_games(dir.path()).games.front(), archive_entry_of(game));
    }
}

// A completion cut off after its archive was written leaves the game in its settlement; the
// next completion of the same game (its start and its players' names) writes nothing.
TEST(Archive, TheSameGameIsNeverArchivedTwice) {
    TempFolder dir;
    json game = small_game("Иван", 10);
    game["status"] = "completed";
    ASSERT_TRUE(append_history(dir.path(), game, "2024-05-01T21:30:05"));
    const std::string once = read_bytes(dir / HISTORY_PATH);
    json again = game;
    // A later completion time and a changed balance (20 instead of 10) do not make another game
    // here, although restoring a copy does compare completed_at.
    again["completed_at"] = "2024-05-01T21:40:00";
    again["players"][0]["balance"] = 20;
    EXPECT_TRUE(history_holds_game(dir.path(), again));
    const HistoryAppend r = add_to_history(dir.path(), again, "2024-05-01T21:40:00");
    // ok together with already means that the game is in the archive and this call had nothing to
    // write.
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.already);
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), once);
    // Each half of the identity is changed alone, the start by one second or one player's name,
    // and either is enough to make another game.
    for (const char* other : {"created_at", "players"}) {
        SCOPED_TRACE(other);
        json different = game;
        if (std::string(other) == "created_at") {
            different["created_at"] = "2024-05-01T21:00:01";
        } else {
            different["players"][1]["name"] = "Павел";
        }
        EXPECT_FALSE(history_holds_game(dir.path(), different));
    }
}

// An archive that cannot be opened or read is neither set aside nor replaced, and the game
// stays out of it, reported.
TEST(Archive, AFileThatCannotBeReadIsNeverSetAsideOrReplaced) {
    for (const auto make : {testing::make_unopenable, testing::make_unreadable}) {
        TempFolder dir;
        write_bytes(dir / HISTORY_PATH, "[]");
        make(dir / HISTORY_PATH);
        // Taken after the helper has run, so that any change it makes to the folder is part of the
        // comparison.
        const Names before = dir.names();
        json game = small_game("Иван", 10);
        const HistoryAppend r = add_to_history(dir.path(), game, "2024-05-01T21:30:05");
        EXPECT_FALSE(r.ok);
        // unreadable sets this apart from a damaged archive: the bytes could not be obtained, so
        // intact games may still be in there, and starting a new archive would hide them.
        EXPECT_TRUE(r.unreadable);
        EXPECT_EQ(dir.names(), before);
        json other = small_game("Пётр", 10);
        // The background append has to refuse in the same way. wait() gives the success flag and
        // comes before result() is looked at.
        BackgroundAppend background(dir.path(), other, "2024-05-01T21:30:05");
        EXPECT_FALSE(background.wait());
        EXPECT_TRUE(background.result().unreadable);
        EXPECT_EQ(dir.names(), before);
    }
}

TEST(Archive, SettingAsideNeverOverwritesAnEarlierAsideFile) {
    TempFolder dir;
    const std::string aside = std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005";
    // The name for this second is taken, so the damaged archive must move to the same name with -2
    // added.
    write_bytes(dir / aside, "first");
    write_bytes(dir / HISTORY_PATH, "second");
    json game = small_game("Иван", 10);
    ASSERT_TRUE(append_history(dir.path(), game, "2024-05-01T21:30:05"));
    EXPECT_EQ(read_bytes(dir / aside), "first");
    EXPECT_EQ(read_bytes(dir / (aside + "-2")), "second");
}

TEST(Archive, WithoutAClockTextTheAsideNameUsesTheLocalTime) {
    TempFolder dir;
    write_bytes(dir / HISTORY_PATH, "garbage");
    json game = small_game("Иван", 10);
    ASSERT_TRUE(append_history(dir.path(), game));
    const Names names = dir.names();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], HISTORY_PATH);
    // The time is that of the test run, so only the shape can be checked: eight digits, a dash,
    // six digits.
    EXPECT_TRUE(std::regex_match(names[1], std::regex(R"(zirk_dedora_history\.json\.unreadable-\d{8}-\d{6})")))
        << names[1];
}

TEST(Archive, WhenTheUnreadableArchiveCannotBeMovedNothingIsOverwritten) {
    TempFolder dir;
    const std::string base = std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005";
    // Every name the archive could be moved to is already taken.
    write_bytes(dir / base, "");
    // The plain name and the suffixes -2 to -1000 make 1000 taken names, after which the search
    // for a free one gives up.
    for (int n = 2; n <= 1000; ++n) write_bytes(dir / (base + "-" + std::to_string(n)), "");
    write_bytes(dir / HISTORY_PATH, "[{\"broken\"");
    json game = small_game("Иван", 10);
    EXPECT_FALSE(append_history(dir.path(), game, "2024-05-01T21:30:05"))
        << "the completion was reported as archived";
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), "[{\"broken\"");
}

// The controller keeps the active game file when the archive write fails, so the game is
// never lost; that only works if the failure is reported.
TEST(Archive, AFailedWriteIsReportedAndKeepsTheOldArchive) {
    TempFolder dir;
    json first = small_game("Иван", 10);
    ASSERT_TRUE(append_history(dir.path(), first));
    const std::string before = read_bytes(dir / HISTORY_PATH);
    // It has the creation time of the first game but another first name, so it counts as a new
    // game and needs a write. A repeat of the first would succeed without one.
    json second = small_game(std::string(20000, 'Z'), 20);
    {
        DiskFull full(4096);
        EXPECT_FALSE(append_history(dir.path(), second));
    }
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), before);
    EXPECT_EQ(dir.names(), Names{HISTORY_PATH});

    std::filesystem::create_directories(dir / "other" / HISTORY_PATH / "x");
    write_bytes(dir / "other" / (std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005"), "");
    // A folder sits where the archive goes and cannot be moved aside under the first name,
    // only under "-2"; then the write goes through.
    EXPECT_TRUE(append_history(dir.path() / "other", second, "2024-05-01T21:30:05"));

    write_bytes(dir / "plain", "x");
    EXPECT_FALSE(append_history(dir.path() / "plain", second));
    json not_a_record = "completed";
    EXPECT_FALSE(append_history(dir.path(), not_a_record));
    // The calls in between used other folders or a value that is no record, so this archive must
    // still have its first bytes.
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), before);
}

// ---- The settings ----

TEST(Settings, DefaultsAndPartialFiles) {
    const json defaults = {{"ui_sounds", true}, {"game_sounds", true}, {"haptics", true}, {"confirm_finish", true}, {"app_data_id", APP_DATA_ID}};
    // Each switch is taken on its own, and only from a JSON true or false: 0, "false" and null
    // leave it on. Unlike a game file, settings with another tag are still used; the tag is
    // replaced and the unknown key x is left out. If the text does not parse as a whole, even a
    // switch that stood before the break is lost, as in the deep nesting case.
    const struct {
        const char* what;
        std::string content;
        json expected;
    } cases[] = {
        {"only game sounds off (a file of before vibration)", R"({"game_sounds": false})", {{"ui_sounds", true}, {"game_sounds", false}, {"haptics", true}, {"confirm_finish", true}, {"app_data_id", APP_DATA_ID}}},
        {"only vibration off", R"({"haptics": false})", {{"ui_sounds", true}, {"game_sounds", true}, {"haptics", false}, {"confirm_finish", true}, {"app_data_id", APP_DATA_ID}}},
        {"all off, another tag, extra keys",
         R"({"ui_sounds": false, "game_sounds": false, "haptics": false, "confirm_finish": false, "app_data_id": "OTHER", "x": 1})",
         {{"ui_sounds", false}, {"game_sounds", false}, {"haptics", false}, {"confirm_finish", false}, {"app_data_id", APP_DATA_ID}}},
        {"values that are not true or false", R"({"ui_sounds": 0, "game_sounds": "false", "haptics": 1, "confirm_finish": null})",
         defaults},
        {"an array", R"([{"ui_sounds": false}])", defaults},
        {"broken text", R"({"ui_sounds": fal)", defaults},
        {"an empty file", "", defaults},
        {"deep nesting", "{\"ui_sounds\": false, \"x\": " + std::string(100000, '[') + "}", defaults},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        write_bytes(dir / SETTINGS_PATH, c.content);
        EXPECT_EQ(load_settings(dir.path()), c.expected);
    }
    TempFolder dir;
    EXPECT_EQ(load_settings(dir.path()), defaults) << "with no file every switch reads as on";
}

TEST(Settings, TheFirstSwitchChangeWritesEveryKey) {
    TempFolder dir;
    json cfg = load_settings(dir.path());
    cfg["ui_sounds"] = false;
    // With the tag taken out of the loaded record, the file below can have it only from
    // save_settings.
    cfg.erase("app_data_id");
    ASSERT_TRUE(save_settings(dir.path(), cfg));
    EXPECT_EQ(cfg["app_data_id"], APP_DATA_ID);
    // Only one switch was changed, but load_settings had filled in the others, so the file states
    // all four.
    EXPECT_EQ(read_bytes(dir / SETTINGS_PATH), R"({
  "app_data_id": "ZIRK_DEDORA_LOCAL_V1",
  "confirm_finish": true,
  "game_sounds": true,
  "haptics": true,
  "ui_sounds": false
})");
    EXPECT_FALSE(load_settings(dir.path())["ui_sounds"]);
}

TEST(Settings, AFailedWriteIsReportedAndKeepsTheOldFile) {
    TempFolder dir;
    json cfg = default_settings();
    ASSERT_TRUE(save_settings(dir.path(), cfg));
    const std::string before = read_bytes(dir / SETTINGS_PATH);
    // The padding makes the record outgrow the limit, and the flipped switch would show in the
    // loader if any of the failed write had got through.
    cfg["padding"] = std::string(20000, 'p');
    cfg["ui_sounds"] = false;
    {
        DiskFull full(4096);
        EXPECT_FALSE(save_settings(dir.path(), cfg));
    }
    EXPECT_EQ(read_bytes(dir / SETTINGS_PATH), before);
    EXPECT_TRUE(load_settings(dir.path())["ui_sounds"]);
    // null needs a refusal before stamping: setting a key on a null value turns it into an object
    // in the JSON library, and that would then be saved as settings without a single switch.
    json not_a_record = nullptr;
    EXPECT_FALSE(save_settings(dir.path(), not_a_record));
}

}  // namespace
}  // namespace zirk
