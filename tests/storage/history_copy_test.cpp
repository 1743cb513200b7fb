/*
 * Checks saving the archive of finished games as a copy, finding such copies in a folder, and
 * merging one back into an archive. The tests mostly build an archive through append_history, copy
 * or damage it, run one call, and compare its outcome, counts and user message with the bytes on
 * disk. Saving passes the archive on byte for byte. Restoring adds the games the archive lacks,
 * orders the whole by completion time and keeps existing entries as they stand. A refused or
 * failed call has to leave the archive and the folder as they were.
 */
#include "storage/history_copy.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <initializer_list>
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
using Saved = HistoryCopySaved::Outcome;
using Restored = HistoryRestored::Outcome;

namespace fs = std::filesystem;

// A finished game as completion archives it.
json finished(const std::string& created, const std::string& completed, std::vector<std::string> names) {
    // Balances alternate in sign, so three players get 100, -100 and 100; they need not add up, as
    // they play no part in recognising a game. The log text below has brackets, braces and escaped
    // quotes, which would mislead a reader that counted brackets inside texts.
    json players = json::array();
    Money balance = 100;
    for (const std::string& name : names) {
        players.push_back({{"name", name}, {"balance", balance}});
        balance = -balance;
    }
    return json{{"version", 4},
                {"mode", "zirk"},
                {"players", players},
                {"bank", 0},
                {"history", json::array({{{"type", "plus"},
                                          {"timestamp", 1714589400.5},
                                          {"text", "Иван: ПЛЮС +100 ₽ [x] {y} \"z\""},
                                          {"before", {{"players", json::array()}, {"bank", 0}}}}})},
                {"created_at", created},
                {"completed_at", completed},
                {"settlement", json::array({{{"from", "Пётр"}, {"to", "Иван"}, {"amount", 100}}})},
                {"status", "completed"}};
}

// An archive built the way the app builds it: one completion after the other.
void complete_games(const fs::path& dir, std::vector<json> games) {
    // The games are taken by value because append_history stamps its argument, and the shared
    // constants have to stay untagged. They are passed oldest first, so the last one ends up at
    // the front of the archive. A failed ASSERT leaves only this helper, not the test that called
    // it.
    for (json& game : games) ASSERT_TRUE(append_history(dir, game));
}

// The four games end one day apart in the order A, B, C, D, so a correct archive of them reads D,
// C, B, A. They are untagged; expected archive content is therefore written with tagged().
const json GAME_A = finished("2024-05-01T20:00:00", "2024-05-01T21:00:00", {"Иван", "Пётр"});
const json GAME_B = finished("2024-05-02T20:00:00", "2024-05-02T21:00:00", {"Анна", "Сергей", "Ёлкин"});
const json GAME_C = finished("2024-05-03T20:00:00", "2024-05-03T21:00:00", {"Иван", "Анна"});
const json GAME_D = finished("2024-05-04T20:00:00", "2024-05-04T21:00:00", {"Пётр", "Иван"});

json tagged(json game) {
    game["app_data_id"] = APP_DATA_ID;
    return game;
}

// ---- Saving a copy ----

TEST(SaveHistoryCopy, WritesTheArchiveBytesUnchangedAndCountsTheGames) {
    TempFolder dir;
    complete_games(dir.path(), {GAME_A, GAME_B, GAME_C});
    // Read before the copy is made, so that both the copy and the archive itself can be compared
    // with it afterwards.
    const std::string archive = read_bytes(dir / HISTORY_PATH);
    const HistoryCopySaved saved = save_history_copy(dir.path(), dir / "copy.json");
    EXPECT_EQ(saved.outcome, Saved::Written);
    EXPECT_EQ(saved.games, 3u);
    EXPECT_EQ(history_copy_message(saved), "Копия истории сохранена. Игр: 3.");
    EXPECT_EQ(read_bytes(dir / "copy.json"), archive) << "the copy is not the archive's bytes";
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), archive);
    EXPECT_EQ(dir.names(), (Names{"copy.json", HISTORY_PATH})) << "a temporary file was left behind";

    // An archive laid out by another hand is copied as it stands; only games are counted.
    write_bytes(dir / HISTORY_PATH,
                "\xEF\xBB\xBF[7,{\"status\":\"completed\"},{\"status\":\"running\"},\r\n"
                "{\"st\\u0061tus\":\"compl\\u0065ted\"}]");
    // The target exists from the first save and is replaced. Of the four entries two are games:
    // the running one and the 7 do not count, while the last does, since its escapes decode to
    // "status" and "completed".
    const HistoryCopySaved again = save_history_copy(dir.path(), dir / "copy.json");
    EXPECT_EQ(again.outcome, Saved::Written);
    EXPECT_EQ(again.games, 2u);
    EXPECT_EQ(read_bytes(dir / "copy.json"), read_bytes(dir / HISTORY_PATH));

    // Whatever the archive holds beside its games goes into the copy as it is, and what
    // could not be read is said.
    const struct {
        const char* what;
        std::string content;
        std::size_t games, unread;
        const char* message;
    } damaged[] = {
        {"cut off", "[{\"status\": \"completed\"},", 1, 0, "Копия истории сохранена. Игр: 1."},
        {"a NUL byte after the list", std::string("[{\"status\": \"completed\"}]\0", 27), 1, 0,
         "Копия истории сохранена. Игр: 1."},
        {"entries that cannot be read", "[{\"status\": \"completed\"}, {\"status\": tru}, 7]", 1, 2,
         "Копия истории сохранена. Игр: 1. Не удалось прочитать игр: 2."},
    };
    // The piece lost in a cut-off list is not counted as unread, but a bare 7 is, beside the entry
    // with the broken literal, which makes 2. The list in the NUL case is 25 characters long, so
    // the length 27 takes in the zero bytes behind it.
    for (const auto& c : damaged) {
        SCOPED_TRACE(c.what);
        write_bytes(dir / HISTORY_PATH, c.content);
        const HistoryCopySaved saved_damaged = save_history_copy(dir.path(), dir / "copy.json");
        EXPECT_EQ(saved_damaged.outcome, Saved::Written);
        EXPECT_EQ(saved_damaged.games, c.games);
        EXPECT_EQ(saved_damaged.unread, c.unread);
        EXPECT_EQ(history_copy_message(saved_damaged), c.message);
        EXPECT_EQ(read_bytes(dir / "copy.json"), c.content);
    }
}

TEST(SaveHistoryCopy, AnArchiveWithNoGamesWritesNothing) {
    // No case has an entry of a list with the status "completed". The object does have that
    // status, but it is not inside a list and so is no archive.
    const struct {
        const char* what;
        std::optional<std::string> content;  // none: no archive file
    } cases[] = {
        {"no archive", std::nullopt},
        {"an empty array", " [ ] "},
        {"entries that are not games", "[1, \"x\", {\"status\": \"running\"}, {\"players\": []}]"},
        {"an object", "{\"status\": \"completed\"}"},
        {"NUL bytes", std::string(8, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        if (c.content) write_bytes(dir / HISTORY_PATH, *c.content);
        // The archive has to be examined before the target is opened for writing; otherwise an
        // earlier good copy would be lost to an empty one.
        write_bytes(dir / "copy.json", "earlier copy");
        const HistoryCopySaved saved = save_history_copy(dir.path(), dir / "copy.json");
        EXPECT_EQ(saved.outcome, Saved::Empty);
        EXPECT_EQ(history_copy_message(saved), "История игр пуста — сохранять нечего.");
        EXPECT_EQ(read_bytes(dir / "copy.json"), "earlier copy") << "a file was written over";
    }
}

TEST(SaveHistoryCopy, AFailedWriteIsReportedAndLeavesTheTargetAsItWas) {
    TempFolder dir;
    // The 20,000-letter name makes the archive far larger than the 4096 allowed below. It is
    // written before the limit starts, so only the copy can fail.
    complete_games(dir.path(), {finished("2024-05-01T20:00:00", "2024-05-01T21:00:00", {std::string(20000, 'Z'), "Б"})});
    write_bytes(dir / "copy.json", "earlier copy");
    {
        DiskFull full(4096);
        const HistoryCopySaved saved = save_history_copy(dir.path(), dir / "copy.json");
        EXPECT_EQ(saved.outcome, Saved::Failed);
        EXPECT_EQ(history_copy_message(saved), "Не удалось сохранить копию истории.");
    }
    EXPECT_EQ(read_bytes(dir / "copy.json"), "earlier copy");
    EXPECT_EQ(dir.names(), (Names{"copy.json", HISTORY_PATH})) << "a temporary file was left behind";

    fs::create_directory(dir / "a folder");
    // A folder as the target, and further down a target below a regular file, are reported as
    // failed writes, not as an empty archive.
    EXPECT_EQ(save_history_copy(dir.path(), dir / "a folder").outcome, Saved::Failed);
    EXPECT_TRUE(fs::is_directory(dir / "a folder"));
    write_bytes(dir / "plain", "x");
    EXPECT_EQ(save_history_copy(dir.path(), dir / "plain" / "copy.json").outcome, Saved::Failed);
}

// ---- Restoring from a copy ----

// What a player does when moving to a new phone: save a copy, lose the archive, restore.
TEST(SaveHistoryCopy, IntoAFolderUnderANewNameForEachSave) {
    TempFolder dir;
    complete_games(dir.path(), {GAME_A, GAME_B});
    const std::string archive = read_bytes(dir / HISTORY_PATH);
    // Neither of the two folder levels exists yet; the save has to create both.
    const fs::path folder = dir / "docs" / "ZIRK Dedora";
    const HistoryCopySaved first = save_history_copy_into(dir.path(), folder, "2024-05-01T21:30:05");
    EXPECT_EQ(first.outcome, Saved::Written);
    EXPECT_EQ(first.games, 2u);
    // The name keeps the dashes of the date and loses the colons of the time: 2024-05-01T21:30:05
    // gives 2024-05-01-213005. A second copy made in the same second gets -2 instead of replacing
    // the first.
    EXPECT_EQ(first.file, folder / "zirk-dedora-history-2024-05-01-213005.json");
    const HistoryCopySaved second = save_history_copy_into(dir.path(), folder, "2024-05-01T21:30:05");
    EXPECT_EQ(second.file, folder / "zirk-dedora-history-2024-05-01-213005-2.json");
    EXPECT_EQ(read_bytes(first.file), archive);
    EXPECT_EQ(read_bytes(second.file), archive);
    // An empty archive makes no file.
    TempFolder empty;
    // The folder listing below would show a third name if this call had created a file.
    EXPECT_EQ(save_history_copy_into(empty.path(), folder, "2024-05-02T08:00:00").outcome, Saved::Empty);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted. The copy with -2 comes
    // first because a dash sorts before a dot.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"zirk-dedora-history-2024-05-01-213005-2.json", "zirk-dedora-history-2024-05-01-213005.json"}));
}

TEST(FindHistoryCopies, ListsTheCopiesNewestFirstAndNothingElse) {
    TempFolder dir;
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(find_history_copies(dir / "missing").empty());
    complete_games(dir.path(), {GAME_A});
    ASSERT_EQ(save_history_copy_into(dir.path(), dir / "kept", "2024-05-01T21:30:05").outcome, Saved::Written);
    // The archive now holds three games while the first copy keeps one, so the counts below show
    // that each copy is read for itself.
    complete_games(dir.path(), {GAME_B, GAME_C});
    ASSERT_EQ(save_history_copy_into(dir.path(), dir / "kept", "2024-05-03T08:00:00").outcome, Saved::Written);
    ASSERT_EQ(save_history_copy_into(dir.path(), dir / "kept", "2024-05-03T08:00:00").outcome, Saved::Written);
    // A copy under another name is dated by its last write.
    write_bytes(dir / "kept" / "Копия.JSON", read_bytes(dir / HISTORY_PATH));
    // The name has no time in it and its extension is in capitals: the copy must still be found,
    // with its date taken from the file system.
    const fs::path renamed = dir / "kept" / "Копия.JSON";
    fs::last_write_time(renamed, fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 30));
    // Each of these fails in one way: no list, no entries, no finished game, no whole entry, or
    // the wrong extension. The text file has the content of a real copy, so its name alone keeps
    // it out.
    const struct {
        const char* name;
        std::string content;
    } not_copies[] = {
        {"settings.json", "{\"ui_sounds\": true}"},
        {"empty.json", "[]"},
        {"running.json", "[{\"status\": \"running\"}]"},
        {"broken.json", "[{\"status\": \"completed\","},
        {"copy.txt", read_bytes(dir / HISTORY_PATH)},
    };
    for (const auto& f : not_copies) write_bytes(dir / "kept" / f.name, f.content);
    fs::create_directory(dir / "kept" / "folder.json");

    const std::vector<HistoryCopyFound> found = find_history_copies(dir / "kept");
    // Checked with ASSERT because the lines below index up to 3. Of the two copies from the same
    // second, the one with -2 was saved later and comes first.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].file.filename(), "zirk-dedora-history-2024-05-03-080000-2.json");
    EXPECT_EQ(found[1].file.filename(), "zirk-dedora-history-2024-05-03-080000.json");
    EXPECT_EQ(found[2].file.filename(), "zirk-dedora-history-2024-05-01-213005.json");
    EXPECT_EQ(found[3].file.filename(), "Копия.JSON");
    EXPECT_EQ(found[0].saved_at, "2024-05-03T08:00:00");
    EXPECT_EQ(found[2].saved_at, "2024-05-01T21:30:05");
    // A time taken from the file system has the same 19-character form as one taken from a name.
    // That makes the times comparable as plain text, as the next line does.
    EXPECT_EQ(found[3].saved_at.size(), 19u) << found[3].saved_at;
    EXPECT_LT(found[3].saved_at, "2000") << "not dated by its last write";
    EXPECT_EQ(found[0].games, 3u);
    EXPECT_EQ(found[2].games, 1u);
    EXPECT_EQ(found[3].games, 3u);
}

// The list made for a view left (opened again) ends with none once asked to stop.
TEST(FindHistoryCopies, AStopRequestedGivesNone) {
    TempFolder dir;
    complete_games(dir.path(), {GAME_A, GAME_B});
    ASSERT_EQ(save_history_copy_into(dir.path(), dir / "kept", "2024-05-01T21:30:05").outcome, Saved::Written);
    std::stop_source stop;
    // The same token first gives the one copy, so the empty list afterwards can only come from the
    // stop. A requested stop cannot be withdrawn, so later searches with this source's tokens end
    // empty as well.
    EXPECT_EQ(find_history_copies(dir / "kept", stop.get_token()).size(), 1u);
    stop.request_stop();
    EXPECT_TRUE(find_history_copies(dir / "kept", stop.get_token()).empty());
}

TEST(RestoreHistoryCopy, IntoAnEmptyArchiveGivesBackTheSameBytes) {
    for (const bool file_left : {false, true}) {
        SCOPED_TRACE(file_left ? "an empty archive" : "no archive");
        TempFolder dir;
        complete_games(dir.path(), {GAME_A, GAME_B, GAME_C, GAME_D});
        const std::string original = read_bytes(dir / HISTORY_PATH);
        ASSERT_EQ(save_history_copy(dir.path(), dir / "copy.json").outcome, Saved::Written);
        ASSERT_TRUE(clear_history(dir.path()));
        // An archive of just [] has to behave like a missing one: it is merged into, not set aside
        // as damaged.
        if (file_left) write_bytes(dir / HISTORY_PATH, "[]");

        const HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json");
        EXPECT_EQ(r.outcome, Restored::Restored);
        EXPECT_EQ(r.added, 4u);
        EXPECT_EQ(r.skipped, 0u);
        EXPECT_FALSE(r.set_aside);
        EXPECT_EQ(history_copy_message(r), "Восстановлено игр: 4.");
        // The games in the copy carry the tag and so keep their bytes, and the list around them is
        // laid out as append_history does it. Together this gives back the original file exactly.
        EXPECT_EQ(read_bytes(dir / HISTORY_PATH), original);
        EXPECT_EQ(dir.names(), (Names{"copy.json", HISTORY_PATH})) << "a temporary file was left behind";
    }
}

TEST(RestoreHistoryCopy, AnOverlappingCopyAddsOnlyNewGamesNewestFirst) {
    TempFolder dir;
    complete_games(dir.path(), {GAME_A, GAME_C});
    // The archive's own entries keep their exact bytes, whatever their layout.
    const std::string hand_laid = "[" + tagged(GAME_C).dump() + ",\n\t" + tagged(GAME_A).dump(1, '\t') + "]";
    write_bytes(dir / HISTORY_PATH, hand_laid);
    TempFolder other;
    // The other archive shares only C with this one. B and D are new, hence two added and one
    // skipped, with B going between C and A.
    complete_games(other.path(), {GAME_B, GAME_C, GAME_D});

    const HistoryRestored r = restore_history_copy(dir.path(), other / HISTORY_PATH);
    EXPECT_EQ(r.outcome, Restored::Restored);
    EXPECT_EQ(r.added, 2u);
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_EQ(history_copy_message(r), "Восстановлено игр: 2.");
    const json archive = load_completed_history(dir.path());
    EXPECT_EQ(archive, json::array({tagged(GAME_D), tagged(GAME_C), tagged(GAME_B), tagged(GAME_A)}))
        << "a game was doubled, lost or put out of order";
    const std::string text = read_bytes(dir / HISTORY_PATH);
    EXPECT_NE(text.find(tagged(GAME_C).dump()), std::string::npos) << "an archived game was rewritten";
    EXPECT_NE(text.find(tagged(GAME_A).dump(1, '\t')), std::string::npos) << "an archived game was rewritten";

    // Restoring the same copy again finds nothing new and writes nothing.
    const HistoryRestored again = restore_history_copy(dir.path(), other / HISTORY_PATH);
    // Now B, C and D are all present, so three are skipped. Nothing is left to add, and the file
    // must not even be rewritten in another layout.
    EXPECT_EQ(again.outcome, Restored::NothingNew);
    EXPECT_EQ(again.skipped, 3u);
    EXPECT_EQ(history_copy_message(again), "Все игры из копии уже есть в истории.");
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), text);
}

// The same game is the same "created_at", "completed_at" and players' names in order.
TEST(RestoreHistoryCopy, WhatCountsAsAGameTheArchiveAlreadyHolds) {
    const json base = GAME_A;
    // Copies the base game and replaces one key, so that each case differs from the archived game
    // in that key alone.
    const auto with = [&](const char* key, json value) {
        json g = base;
        g[key] = std::move(value);
        return g;
    };
    // A missing start is a value of its own: it does not match the start of the archived game, so
    // this game joins.
    json without_created = base;
    without_created.erase("created_at");
    json other_balances = base;
    other_balances["players"][0]["balance"] = 5;
    other_balances["mode"] = "kolhoz";
    other_balances["history"] = json::array();
    const struct {
        const char* what;
        json copy_game;
        bool joins;
    } cases[] = {
        {"the very same game", base, false},
        {"other balances, mode and log", other_balances, false},
        {"another start", with("created_at", "2024-05-01T20:00:01"), true},
        {"another end", with("completed_at", "2024-05-01T21:00:01"), true},
        {"no start at all", without_created, true},
        {"the names in another order", with("players", json::array({{{"name", "Пётр"}}, {{"name", "Иван"}}})), true},
        {"one more player", with("players", json::array({{{"name", "Иван"}}, {{"name", "Пётр"}}, {{"name", "Анна"}}})), true},
    };
    // The archive holds the base game, so it has two entries after a game that joins and one after
    // a game recognised as present.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        complete_games(dir.path(), {base});
        write_bytes(dir / "copy.json", to_file_text(json::array({c.copy_game})));
        const HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json");
        EXPECT_EQ(r.outcome, c.joins ? Restored::Restored : Restored::NothingNew);
        EXPECT_EQ(load_completed_history(dir.path()).size(), c.joins ? 2u : 1u);
    }
    // The same texts written with escapes are the same game.
    TempFolder dir;
    complete_games(dir.path(), {base});
    write_bytes(dir / "copy.json", R"([{"status": "completed", "created_at": "2024-05-01T20:00:00",
        "completed_at": "2024\u002d05-01T21:00:00", "players": [{"balance": 1, "name": "\u0418\u0432\u0430\u043d"},
        {"name": "Пётр"}]}])");
    EXPECT_EQ(restore_history_copy(dir.path(), dir / "copy.json").outcome, Restored::NothingNew);
}

TEST(RestoreHistoryCopy, OrdersTheWholeByCompletionTimeKeepingUndatedEntriesLast) {
    TempFolder dir;
    // An archive as a hand may have left it: out of order, with entries that are not
    // games or carry no completion time.
    json undated_own = GAME_A;
    undated_own.erase("completed_at");
    undated_own["created_at"] = "own undated";
    // It ends at the same moment as the copy's counterpart below but has another start. Both stay,
    // and the tie is settled in favour of the archive's own entry.
    json same_time_own = tagged(GAME_B);
    same_time_own["created_at"] = "own, same end";
    const json own = json::array({"note", tagged(GAME_A), undated_own, tagged(GAME_C), same_time_own});
    write_bytes(dir / HISTORY_PATH, to_file_text(own));

    json undated_copy = GAME_D;
    undated_copy.erase("completed_at");
    // A completion time that is not a text counts as no date for the order, but it still sets this
    // game apart from the undated one made from the same GAME_D.
    json numeric_time = GAME_D;
    numeric_time["completed_at"] = 20240509;
    json same_time_copy = tagged(GAME_B);
    same_time_copy["created_at"] = "copy, same end";
    const json copy = json::array({undated_copy, tagged(GAME_D), numeric_time, same_time_copy, 3});
    write_bytes(dir / "copy.json", to_file_text(copy));

    const HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json");
    EXPECT_EQ(r.outcome, Restored::Restored);
    // Four games join. The 3 in the copy is dropped as no game, whereas the archive's own "note"
    // is kept.
    EXPECT_EQ(r.added, 4u);
    // Dated entries come first, from 4 May down to 1 May, with the own entry before the copy's on
    // 2 May. The undated follow in the order in which they stood, the archive's before the copy's.
    const json expected = json::array({tagged(GAME_D), tagged(GAME_C), same_time_own, tagged(same_time_copy),
                                       tagged(GAME_A), "note", undated_own, tagged(undated_copy),
                                       tagged(numeric_time)});
    EXPECT_EQ(load_completed_history(dir.path()), expected);
}

TEST(RestoreHistoryCopy, JoiningGamesCarryTheDataTagAndKeepTheirBytesWhenTheyHaveIt) {
    TempFolder dir;
    complete_games(dir.path(), {GAME_A});
    json foreign = GAME_C;
    foreign["app_data_id"] = "SOMETHING_ELSE";
    // The four entries cover the ways to join: no tag, a foreign tag that must be replaced, the
    // right tag, and a repeat inside the copy itself.
    const json copy = json::array({GAME_B, foreign, tagged(GAME_D), tagged(GAME_D)});
    // The unindented line differs from the app's layout, which shows who wrote an entry: a kept
    // one stays on its line, and a stamped one is laid out anew.
    write_bytes(dir / "copy.json", copy.dump());  // one line, no indentation
    const HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json");
    EXPECT_EQ(r.outcome, Restored::Restored);
    EXPECT_EQ(r.added, 3u) << "the same game twice in a copy joins once";
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_EQ(load_completed_history(dir.path()),
              json::array({tagged(GAME_D), tagged(GAME_C), tagged(GAME_B), tagged(GAME_A)}));
    const std::string text = read_bytes(dir / HISTORY_PATH);
    EXPECT_NE(text.find(tagged(GAME_D).dump()), std::string::npos) << "a tagged game was rewritten";
    const std::string stamped_b = to_file_text(json::array({tagged(GAME_B)}));
    // Cutting two bytes off each end removes the brackets and line breaks of the list and leaves
    // the one indented entry to look for.
    EXPECT_NE(text.find(stamped_b.substr(2, stamped_b.size() - 4)), std::string::npos)
        << "a stamped game is not written as the app writes it";
}

TEST(RestoreHistoryCopy, AFileThatIsNotACopyIsRefusedAndTouchesNothing) {
    const std::string game = to_file_text(tagged(GAME_B));
    // "{G" opens a game, once with the data tag (its bytes would be kept) and once without
    // (it would be stamped and written anew), so that both ways of joining meet each fault.
    const struct {
        const char* what;
        std::string content;
    } cases[] = {
        {"an object", game},
        {"an empty array", "[]"},
        {"an array without games", "[1, \"x\", null, {\"status\": \"running\"}, {\"players\": []}]"},
        {"a game with status as a number", "[{\"status\": 1}]"},
        {"a NUL byte in a name", "[{G\"players\": [{\"name\": \"a" + std::string(1, '\0') + "\"}]}]"},
        {"a raw line break in a text", "[{G\"mode\": \"zi\nrk\"}]"},
        {"a number too large", "[{G\"bank\": 1e400}]"},
        {"a number without digits", "[{G\"bank\": -}]"},
        {"nesting too deep", "[{G\"history\": " + std::string(600, '[') + std::string(600, ']') + "}]"},
        {"mismatched brackets", "[{G\"history\": [}]}]"},
        {"an unclosed text", "[{G\"mode\": \"zirk}]"},
        {"a game cut off", "[{G\"mode\": \"zirk\""},
        {"an empty file", ""},
    };
    const std::string openings[] = {"{\"app_data_id\": \"ZIRK_DEDORA_LOCAL_V1\", \"status\": \"completed\", ",
                                    "{\"status\": \"completed\", "};
    // With a damaged archive in place, the copy has to be judged before the archive is touched.
    // Setting the archive aside first would leave the player with neither.
    for (const bool damaged_archive : {false, true}) {
        for (const auto& c : cases) {
            for (const std::string& opening : openings) {
                std::string content = c.content;
                const std::size_t g = content.find("{G");
                // Cases without the placeholder would give the same content twice, so they run
                // with the first opening only. Comparing addresses works because the loop takes
                // each opening by reference. Eight cases with two openings and five with one make
                // 21 runs per archive state.
                if (g == std::string::npos && &opening != &openings[0]) continue;
                // Replaces the two placeholder characters with the opening, which already ends in
                // a comma and a blank, so the rest of the case follows as the next member.
                if (g != std::string::npos) content.replace(g, 2, opening);
                SCOPED_TRACE(std::string(c.what) + (damaged_archive ? ", damaged archive" : "") + ": " +
                             content.substr(0, 60));
                TempFolder dir;
                if (damaged_archive) {
                    write_bytes(dir / HISTORY_PATH, "[{\"broken\"");
                } else {
                    complete_games(dir.path(), {GAME_A});
                }
                const std::string before = read_bytes(dir / HISTORY_PATH);
                write_bytes(dir / "copy.json", content);
                const HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json", "2024-05-01T21:30:05");
                EXPECT_EQ(r.outcome, Restored::NotACopy);
                EXPECT_EQ(history_copy_message(r), "Файл не является копией истории ZIRK Dedora.");
                EXPECT_EQ(read_bytes(dir / HISTORY_PATH), before);
                EXPECT_EQ(dir.names(), (Names{"copy.json", HISTORY_PATH})) << "the archive was set aside or a file left";
            }
        }
    }
    TempFolder dir;
    fs::create_directory(dir / "a folder");
    // A folder and a missing file count as not being a copy rather than as a failed restore, and
    // neither may leave an archive behind.
    EXPECT_EQ(restore_history_copy(dir.path(), dir / "a folder").outcome, Restored::NotACopy);
    EXPECT_EQ(restore_history_copy(dir.path(), dir / "missing.json").outcome, Restored::NotACopy);
    EXPECT_EQ(dir.names(), Names{"a folder"}) << "a refused restore created an archive";
}

// A copy damaged as an archive can be (completion sets such a file aside) gives up every
// game that can be read from it.
TEST(RestoreHistoryCopy, RecoversEveryGameThatCanBeReadFromADamagedCopy) {
    const std::string game = to_file_text(tagged(GAME_B));
    // In each case one whole game survives the damage. The unfinished piece at the end of a list
    // is not counted as unread, but closed entries are: the bare 1 and the game with 1e400 make 2.
    const struct {
        const char* what;
        std::string content;
        std::size_t unread;
        const char* message;
    } cases[] = {
        {"cut off after a game", "[" + game + ",", 0, "Восстановлено игр: 1."},
        {"cut off in the next game", "[" + game + ", {\"status\": \"completed\", \"players\": [", 0, "Восстановлено игр: 1."},
        {"text after the array", "[" + game + "] x", 0, "Восстановлено игр: 1."},
        {"two arrays", "[" + game + "][]", 0, "Восстановлено игр: 1."},
        {"a NUL byte at the end", "[" + game + "]" + std::string(1, '\0'), 0, "Восстановлено игр: 1."},
        {"entries that cannot be read", "[1, " + game + ", {\"status\": \"completed\", \"bank\": 1e400}]", 2,
         "Восстановлено игр: 1. Не удалось прочитать игр: 2."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        write_bytes(dir / "copy.json", c.content);
        const HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json");
        EXPECT_EQ(r.outcome, Restored::Restored);
        EXPECT_EQ(r.added, 1u);
        EXPECT_EQ(r.unread, c.unread);
        EXPECT_EQ(history_copy_message(r), c.message);
        EXPECT_EQ(load_completed_history(dir.path()), json::array({tagged(GAME_B)}));
    }
    // Bytes that are not UTF-8 read as U+FFFD; a game with the tag keeps its bytes as they were.
    TempFolder dir;
    // 0xC3 followed by 0x28 is not valid UTF-8, so writing the game anew could not reproduce it.
    // As the tag is right, the original bytes are carried over.
    write_bytes(dir / "copy.json", "[{\"app_data_id\": \"ZIRK_DEDORA_LOCAL_V1\", \"status\": \"completed\", \"mode\": \"\xc3\x28\"}]");
    EXPECT_EQ(restore_history_copy(dir.path(), dir / "copy.json").outcome, Restored::Restored);
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), "[\n  {\"app_data_id\": \"ZIRK_DEDORA_LOCAL_V1\", \"status\": \"completed\", \"mode\": \"\xc3\x28\"}\n]");
}

// The archive's own entries keep their bytes, whether they could be read or not, and what
// follows its list; of an archive cut off, the whole entries join the new one.
TEST(RestoreHistoryCopy, TheArchivesOwnEntriesKeepTheirBytesReadOrNot) {
    const std::string own_game = to_file_text(tagged(GAME_A));
    // The byte 0xFF makes this game invalid as strict UTF-8, yet its date still has to be used.
    // Compared as text, "2024-05-09" is later than "2024-05-02T21:00:00", which puts it first.
    const std::string odd = "{\"status\": \"completed\", \"name\": \"\xff\", \"completed_at\": \"2024-05-09\"}";
    const std::string unread = "{\"status\": tru}";
    const std::string copy_game = to_file_text(tagged(GAME_B));
    TempFolder dir;
    // The unreadable entry stands in the middle here and has to move to the end, because it has no
    // date. The text after the closing bracket does not make the archive damaged.
    write_bytes(dir / HISTORY_PATH, "[" + odd + ", " + unread + ",\n" + own_game + "] tail");
    write_bytes(dir / "copy.json", "[" + copy_game + "]");
    HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json");
    EXPECT_EQ(r.outcome, Restored::Restored);
    EXPECT_FALSE(r.set_aside);
    // Newest first: the odd game, the copy's, the own game; the unread entry, undated, last.
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH),
              "[\n  " + odd + ",\n  " + copy_game + ",\n  " + own_game + ",\n  " + unread + "\n] tail");

    const std::string aside = std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005";
    // The list is never closed, so this archive is set aside, but its one whole game is still
    // carried over.
    const std::string cut = "[" + own_game + ", {\"status\": \"comp";
    write_bytes(dir / HISTORY_PATH, cut);
    r = restore_history_copy(dir.path(), dir / "copy.json", "2024-05-01T21:30:05");
    EXPECT_EQ(r.outcome, Restored::Restored);
    EXPECT_EQ(r.set_aside_name, aside);
    EXPECT_EQ(read_bytes(dir / aside), cut);
    // The new file has the copy's game of 2 May before the rescued one of 1 May, and nothing of
    // the piece that was cut off.
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), "[\n  " + copy_game + ",\n  " + own_game + "\n]");
}

// The walk over a copy must see the entries exactly as the JSON reader does.
TEST(RestoreHistoryCopy, ReadsAnyLayoutOfAValidCopy) {
    // The expected counts follow the JSON reader: of repeated keys the last counts, so "running"
    // then "completed" is a game and "completed" then "x" is not. A finished game nested inside an
    // array entry does not count, since only the list's direct entries are looked at.
    const struct {
        const char* what;
        std::string content;
        std::size_t games;
    } cases[] = {
        {"a byte order mark and CR LF", "\xEF\xBB\xBF\r\n[\r\n" + tagged(GAME_B).dump(2) + "\r\n]\r\n", 1},
        {"escaped key and value", R"([{"st\u0061tus": "c\u006fmpleted", "created_at": "x"}])", 1},
        {"a repeated key: the last one counts", R"([{"status": "running", "status": "completed"}, {"status": "completed", "status": "x"}])", 1},
        {"quotes, backslashes and brackets in texts", R"([{"a": "\\", "b": "\"]}", "status": "completed", "c": "[{\\\"}"}, {"status": "completed", "created_at": "\\\\\"\\"}])", 2},
        {"nested containers before the status", R"([{"h": [[], {}, [{"status": "running"}]], "status": "completed"}, [{"status": "completed"}]])", 1},
        {"numbers and literals", R"([ -0.5e-3 ,true,false,null,{"status":"completed","n":-12E+2} ])", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(parse_file_text(c.content).has_value()) << "the case itself is not JSON";
        // A start value that no case expects, so a count that was never written would be noticed.
        std::size_t games = 99;
        EXPECT_TRUE(count_archived_games(c.content, games));
        EXPECT_EQ(games, c.games);
        TempFolder dir;
        write_bytes(dir / "copy.json", c.content);
        const HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json");
        EXPECT_EQ(r.outcome, Restored::Restored);
        EXPECT_EQ(r.added, c.games);
        const std::optional<json> archive = parse_file_text(read_bytes(dir / HISTORY_PATH));
        ASSERT_TRUE(archive.has_value()) << "the restored archive does not read back";
        // Only the games join; entries such as true, null or a nested array in the copy are left
        // behind.
        EXPECT_EQ(archive->size(), c.games);
    }
}

// Completion sets a damaged archive aside before it starts anew; restoring does the same.
TEST(RestoreHistoryCopy, ADamagedArchiveIsSetAsideAndTheCopyMakesTheNewOne) {
    const std::string aside = std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005";
    // The contents are a list cut off in its first entry, an object, brackets that never close,
    // and a single NUL byte. None has a whole entry to carry over, so the new archive consists of
    // the copy's games alone.
    for (const std::string& damaged : {std::string("[{\"broken\": "), std::string("{\"an\": \"object\"}"),
                                       std::string(1000, '['), std::string(1, '\0')}) {
        SCOPED_TRACE(damaged.substr(0, 30));
        TempFolder dir;
        write_bytes(dir / HISTORY_PATH, damaged);
        TempFolder other;
        complete_games(other.path(), {GAME_A, GAME_B});
        const HistoryRestored r = restore_history_copy(dir.path(), other / HISTORY_PATH, "2024-05-01T21:30:05");
        EXPECT_EQ(r.outcome, Restored::Restored);
        EXPECT_EQ(r.added, 2u);
        EXPECT_TRUE(r.set_aside);
        EXPECT_EQ(r.set_aside_name, aside);
        // The message joins two facts: the number of restored games and the name under which the
        // damaged file can be found.
        EXPECT_EQ(history_copy_message(r), "Восстановлено игр: 2. История игр была повреждена и сохранена отдельно: " + aside +
                                               ". Новые игры записываются в новую историю.");
        EXPECT_EQ(read_bytes(dir / aside), damaged) << "the damaged archive was lost";
        // With nothing carried over, the new archive must equal the copy byte for byte, as when
        // restoring into an empty one.
        EXPECT_EQ(read_bytes(dir / HISTORY_PATH), read_bytes(other / HISTORY_PATH));
        EXPECT_EQ(dir.names(), (Names{HISTORY_PATH, aside})) << "a temporary file was left behind";
    }
    // A folder in the archive's place is moved aside as well.
    TempFolder dir;
    // The inner folder shows later that the folder was moved with its content, not deleted or
    // replaced.
    fs::create_directories(dir / HISTORY_PATH / "x");
    write_bytes(dir / "copy.json", to_file_text(json::array({GAME_C})));
    EXPECT_EQ(restore_history_copy(dir.path(), dir / "copy.json", "2024-05-01T21:30:05").outcome, Restored::Restored);
    EXPECT_TRUE(fs::is_directory(dir / aside / "x"));
    EXPECT_EQ(load_completed_history(dir.path()), json::array({tagged(GAME_C)}));
}

TEST(RestoreHistoryCopy, AFailedWriteIsReportedAndKeepsTheArchive) {
    TempFolder dir;
    complete_games(dir.path(), {GAME_A});
    const std::string before = read_bytes(dir / HISTORY_PATH);
    json big = finished("2024-06-01T20:00:00", "2024-06-01T21:00:00", {std::string(20000, 'Z'), "Б"});
    // The game is not in the archive, so the restore has to write and meets the limit; a game
    // already present would need no write.
    write_bytes(dir / "copy.json", to_file_text(json::array({tagged(big)})));
    {
        DiskFull full(4096);
        const HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json");
        EXPECT_EQ(r.outcome, Restored::Failed);
        EXPECT_EQ(history_copy_message(r), "Не удалось восстановить историю из копии.");
    }
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), before);
    EXPECT_EQ(dir.names(), (Names{"copy.json", HISTORY_PATH})) << "a temporary file was left behind";

    // A damaged archive that cannot be moved aside is neither moved nor overwritten.
    const std::string base = std::string(UNREADABLE_HISTORY_PREFIX) + "20240501-213005";
    write_bytes(dir / base, "");
    // With the plain name this takes 1000 names, so no free one is found. The restore has to fail
    // even though the copy is good, because going on would overwrite the damaged archive.
    for (int n = 2; n <= 1000; ++n) write_bytes(dir / (base + "-" + std::to_string(n)), "");
    write_bytes(dir / HISTORY_PATH, "[{\"broken\"");
    const HistoryRestored r = restore_history_copy(dir.path(), dir / "copy.json", "2024-05-01T21:30:05");
    EXPECT_EQ(r.outcome, Restored::Failed);
    EXPECT_EQ(read_bytes(dir / HISTORY_PATH), "[{\"broken\"");
    // The 1000 taken names, the copy and the archive make 1002.
    EXPECT_EQ(dir.names().size(), 1002u) << "a temporary file was left behind";
}

}  // namespace
}  // namespace zirk
