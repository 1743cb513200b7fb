/*
 * Checks the fast readers of the completed-games archive against the full loader and against
 * values written out by hand. Most cases write raw bytes at HISTORY_PATH in a new temporary folder
 * and read them back as games, summaries or table. Where the text is whole JSON, the result is
 * compared with load_completed_history, whose entries archive_entry_of reduces to the same form.
 * Fixed counts stand beside that comparison, because two readers that both gave nothing would
 * agree. Damaged texts have expected values only, since a parse of the whole file cannot say which
 * entries survive.
 */
#include "storage/archive_games.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <initializer_list>

#include "storage/data_files.h"
#include "storage/json_text.h"
#include "storage/temp_folder.h"

namespace zirk {
namespace {

using testing::TempFolder;
using testing::write_bytes;

// What the full loader gives, reduced the way the reader reduces an entry.
ArchivedGames reduced_load(const std::filesystem::path& dir) {
    // Only entries and games are filled in here. The condition and the unread count keep their
    // initial values, so a caller must compare those with numbers of its own.
    ArchivedGames out;
    const json archive = load_completed_history(dir);
    out.entries = archive.size();
    for (const json& entry : archive) {
        // An entry that is no object still counts in entries but gives no game: [1, "x", null, [],
        // {"mode": "kolhoz"}] ends with 5 entries and 1 game.
        if (entry.is_object()) out.games.push_back(archive_entry_of(entry));
    }
    return out;
}

// Sums up one parsed entry by the same two steps the engine takes for a whole game, and gives
// nullopt for an entry that is no object. The caller relies on that nullopt to keep its place in
// the list of fast summaries.
std::optional<GameSummary> summarize_game(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    return game_summary(archive_entry_of(entry));
}

TEST(ArchivedGames, TheFastReaderGivesWhatTheLoaderGives) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t entries;
        std::size_t games;
    } cases[] = {
        {"not an array", R"({"mode": "zirk"})", 0, 0},
        {"empty", "[]", 0, 0},
        {"entries that are not games", R"([1, "x", null, [], {"mode": "kolhoz"}])", 5, 1},
        {"escaped keys and texts", R"([{"comp\u006ceted_at": "2024", "players": [{"name": "\"Пётр\" \\"}]}])", 1, 1},
        {"a repeated key: the last wins", R"([{"mode": "kolhoz", "mode": "zirk", "log": [{"}": "]"}]}])", 1, 1},
        {"amounts as numbers, texts and nothing",
         R"([{"settlement": [{"from": "А", "to": "Б", "amount": 150.9}, {"from": "Б", "to": "А", "amount": "1 200"},
             {"from": "В"}, 7]}])",
         1, 1},
        {"created_at when completed_at is missing", R"([{"created_at": "2024-05-01T21:00:00", "settlement": []}])", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        write_bytes(folder.path() / HISTORY_PATH, c.text);
        const ArchivedGames fast = load_archived_games(folder.path());
        const ArchivedGames full = reduced_load(folder.path());
        EXPECT_EQ(fast.entries, c.entries);
        EXPECT_EQ(fast.games.size(), c.games);
        // The subtraction is unsigned, so a new case must not name more games than entries. The
        // mixed list gives 5 - 1 = 4 unread.
        EXPECT_EQ(fast.unread, c.entries - c.games) << "every entry that is no object is counted as unread";
        EXPECT_EQ(fast.entries, full.entries);
        EXPECT_EQ(fast.games, full.games);
    }
}

// A skipped log is stepped over several bytes at a time: quotes, brackets and escapes at
// every offset of such a step, among multi-byte characters and bytes one bit away from a
// bracket ("{" / "[" / "}" / "]" and "{|" "}}" "{{"), never lose the keys after the log.
TEST(ArchivedGames, TheKeysAfterALogAtEveryOffset) {
    // Each round shifts the end of the log by 5 bytes: one more space in three places and one more
    // two-byte letter in the text. At k = 3 that is 9 spaces and 6 bytes of letters, 15 bytes more
    // than at k = 0.
    for (int k = 0; k < 20; ++k) {
        SCOPED_TRACE(k);
        const std::string pad(static_cast<std::size_t>(k), ' ');
        std::string cyrillic;
        // The conditional is worked out before the append, so the letters alternate from "ё": k =
        // 3 gives "ёЖё".
        for (int i = 0; i < k; ++i) cyrillic += i % 2 ? "Ж" : "ё";
        // The text ends in an escaped quote, the brackets ]} and an escaped backslash before its
        // real closing quote. A reader that took the first quote for the end would count those
        // brackets as structure and lose its depth.
        const std::string log = "[" + pad + R"({"t": ")" + cyrillic + R"(\"]}\\", "u": [[)" + pad + R"({}], "{|}"]}, )" +
                                pad + R"(1.5e3, ";:<>=?_`{}", [null, true]])";
        // The first game has its keys after the log, so they are found only if the skip ends at
        // the right byte. In the second game the log is the last value, so the skip must stop just
        // before the closing brace.
        const std::string text = R"([{"history": )" + log + R"(, "mode": "kolhoz", "players": [{"name": "Я", "balance": )" +
                                 std::to_string(k) + R"(}], "completed_at": "x"}, {"history": )" + log + R"(}])";
        TempFolder folder;
        write_bytes(folder.path() / HISTORY_PATH, text);
        const ArchivedGames fast = load_archived_games(folder.path());
        const ArchivedGames full = reduced_load(folder.path());
        // Guards the test's own text: were it not valid JSON, the comparison with the loader would
        // prove nothing.
        ASSERT_EQ(full.games.size(), 2u) << "the archive of the case is not JSON";
        EXPECT_EQ(fast.games, full.games);
        const ArchivedSummaries summaries = load_archived_summaries(folder.path());
        ASSERT_EQ(summaries.games.size(), 2u);
        EXPECT_FALSE(summaries.games[0].zirk);
        ASSERT_EQ(summaries.games[0].players.size(), 1u);
        // The balance is k itself, so every round expects another number.
        EXPECT_EQ(summaries.games[0].players[0].balance, k);
        EXPECT_TRUE(summaries.games[1].players.empty());
    }
}

// Expected values are written out here without the loader, so a mistake in archive_entry_of, which
// reduced_load shares, would still show.
TEST(ArchivedGames, AGameCarriesWhatItsPanelShows) {
    TempFolder folder;
    write_bytes(folder.path() / HISTORY_PATH,
                R"([{"mode": "kolhoz", "completed_at": "2024-05-02T21:05:44", "created_at": "2024-05-02T20:00:00",
                     "players": [{"name": "Иван", "balance": 300}, "чужое", {"balance": -300}],
                     "settlement": [{"from": "Пётр", "to": "Иван", "amount": "300"}, "чужое"],
                     "history": [{"type": "plus", "text": "много"}]}])");
    const ArchivedGames read = load_archived_games(folder.path());
    ASSERT_EQ(read.games.size(), 1u);
    const ArchivedGame& g = read.games[0];
    EXPECT_EQ(g.mode, GameMode::Kolhoz);
    EXPECT_EQ(g.ended_at, "2024-05-02T21:05:44") << "completed_at comes before created_at";
    ASSERT_EQ(g.players.size(), 2u) << "only the players that are objects";
    EXPECT_EQ(g.players[0], (PlayerResult{"Иван", 300}));
    // A player without a name is kept with an empty one, while the bare text "чужое" between the
    // two players is dropped.
    EXPECT_EQ(g.players[1], (PlayerResult{"", -300}));
    EXPECT_FALSE(g.settlement_empty);
    ASSERT_EQ(g.transfers.size(), 1u);
    // The amount stands in the file as the text "300" and must come out as a number. The second
    // settlement item is no object and makes no transfer.
    EXPECT_EQ(g.transfers[0], (ArchivedTransfer{"Пётр", "Иван", 300}));
}

// The statistics take the same games from the same files as the completed-games screen, each
// summed up as the engine sums up a whole parsed entry.
TEST(ArchivedGames, TheSummariesAreThoseOfTheGamesTheScreenShows) {
    // The third text hides an object with players inside a nested array. That array is an entry of
    // the outer list but no game, so five entries give one summary.
    const char* texts[] = {
        R"({"mode": "zirk"})",
        "[]",
        R"([1, "x", null, [{"players": [{"name": "Чужой", "balance": 5}]}], {"mode": "kolhoz", "players": []}])",
        R"([{"mod\u0065": "kolhoz", "players": [{"name": "\"Пётр\" \\", "balance": -70}, 3, {"balance": 70}],
            "log": [{"players": "]}"}], "completed_at": "2024-05-02T21:05:44"}])",
        R"([{"players": [{"name": "А", "balance": 1}], "players": [{"name": "Б", "balance": "12"}],
            "created_at": "2024-05-01T21:00:00"}, {"mode": "zirk", "completed_at": 17, "players": {"name": "x"}}])",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        TempFolder folder;
        write_bytes(folder.path() / HISTORY_PATH, text);
        const ArchivedSummaries fast = load_archived_summaries(folder.path());
        const ArchivedGames shown = load_archived_games(folder.path());
        EXPECT_EQ(fast.entries, shown.entries);
        ASSERT_EQ(fast.games.size(), shown.games.size());
        const json archive = load_completed_history(folder.path());
        // Index into the fast summaries, moved on only for entries that are objects. In the third
        // text it stays 0 past four entries and is used for the fifth.
        std::size_t i = 0;
        for (const json& entry : archive) {
            const std::optional<GameSummary> full = summarize_game(entry);
            if (!full) continue;
            ASSERT_LT(i, fast.games.size());
            const GameSummary& g = fast.games[i++];
            EXPECT_EQ(g.zirk, full->zirk);
            EXPECT_EQ(g.completed_at, full->completed_at);
            ASSERT_EQ(g.players.size(), full->players.size());
            for (std::size_t k = 0; k < g.players.size(); ++k) {
                EXPECT_EQ(g.players[k].name, full->players[k].name);
                EXPECT_EQ(g.players[k].balance, full->players[k].balance);
            }
        }
        // The loop checks that no game is missing; this checks that no summary is left over.
        EXPECT_EQ(i, fast.games.size());
    }
    // What the summaries hold of a game.
    TempFolder folder;
    write_bytes(folder.path() / HISTORY_PATH,
                R"([{"mode": "kolhoz", "completed_at": "2024-05-02T21:05:44", "players": [{"name": "Иван", "balance": 300},
                    "чужое", {"name": "Пётр", "balance": -300}], "history": [{"type": "plus"}]}])");
    const ArchivedSummaries read = load_archived_summaries(folder.path());
    ASSERT_EQ(read.games.size(), 1u);
    EXPECT_FALSE(read.games[0].zirk);
    EXPECT_EQ(read.games[0].completed_at, "2024-05-02T21:05:44");
    ASSERT_EQ(read.games[0].players.size(), 2u);
    // The text between the two players takes no place in the list, so Пётр is at index 1, not 2.
    EXPECT_EQ(read.games[0].players[1].name, "Пётр");
    EXPECT_EQ(read.games[0].players[1].balance, -300);
}

// One damaged entry hides only itself: the entries around it read as usual, it is counted,
// and only a file that does not begin as a list, or ends before its list does, is told apart.
TEST(ArchivedGames, ADamagedEntryHidesOnlyItself) {
    const std::string a = R"({"completed_at": "A", "players": [{"name": "Анна"}]})";
    const std::string b = R"({"completed_at": "B", "players": [{"name": "Борис"}]})";
    // The brackets are balanced and the entry is well-formed JSON, so its depth alone makes it
    // unread.
    const std::string deep = R"({"completed_at": "deep", "history": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The text by itself has MAX_ENTRY_BYTES bytes, so the keys and quotes around it push the
    // entry over the limit.
    const std::string large = R"({"completed_at": "large", "history": ")" + std::string(MAX_ENTRY_BYTES, 'x') + "\"}";
    const struct {
        const char* what;
        // A std::string, not a C string, because some cases hold NUL bytes, at which a C string
        // would end.
        std::string text;
        ArchiveCondition condition;
        std::vector<std::string> read;  // completed_at, then the players' names, of each game read
        std::size_t unread;
    } cases[] = {
        {"not UTF-8 in a name", "[" + a + ", {\"completed_at\": \"X\", \"players\": [{\"name\": \"Ив\xff\xc3ан\"}]}, " + b + "]",
         ArchiveCondition::list, {"A Анна", "X Ив\uFFFD\uFFFDан", "B Борис"}, 0},
        {"lone surrogate escapes", "[" + a + R"(, {"completed_at": "X", "players": [{"name": "\ud800-\udfff-\ud83d\ude00"}]}])",
         ArchiveCondition::list, {"A Анна", "X \uFFFD-\uFFFD-\U0001F600"}, 0},
        {"an entry nested far too deep", "[" + a + ", " + deep + ", " + b + "]", ArchiveCondition::list, {"A Анна", "B Борис"}, 1},
        {"an entry too large", "[" + a + ", " + large + ", " + b + "]", ArchiveCondition::list, {"A Анна", "B Борис"}, 1},
        {"entries of the wrong shape", "[7, " + a + R"(, "x", [], null, {"mode": tru}, )" + b + "]", ArchiveCondition::list,
         {"A Анна", "B Борис"}, 5},
        {"mismatched brackets in an entry", "[" + a + R"(, {"h": [}], )" + b + "]", ArchiveCondition::list,
         {"A Анна", "B Борис"}, 1},
        {"a missing comma joins two entries into one unread", "[" + a + " " + b + "]", ArchiveCondition::list, {}, 1},
        {"cut off in an entry", "[" + a + ", " + b + R"(, {"players": [)", ArchiveCondition::cut_off,
         {"A Анна", "B Борис"}, 0},
        {"cut off after a whole entry", "\xEF\xBB\xBF[" + a, ArchiveCondition::cut_off, {"A Анна"}, 0},
        {"cut off in a text", "[" + a + R"(, {"players": "]}])", ArchiveCondition::cut_off, {"A Анна"}, 0},
        {"bytes after the list", "[" + a + "] x" + std::string(1, '\0'), ArchiveCondition::list, {"A Анна"}, 0},
        {"not a list", a, ArchiveCondition::not_a_list, {}, 0},
        {"NUL bytes", std::string(64, '\0'), ArchiveCondition::not_a_list, {}, 0},
        {"an empty file", "", ArchiveCondition::not_a_list, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        write_bytes(folder.path() / HISTORY_PATH, c.text);
        const ArchivedGames read = load_archived_games(folder.path());
        EXPECT_EQ(read.condition, c.condition);
        std::vector<std::string> shown;
        for (const ArchivedGame& g : read.games) {
            // Joins a game into one line such as "A Анна", so a failure prints which games were
            // read and in what order.
            std::string line = g.ended_at;
            for (const PlayerResult& p : g.players) line += " " + p.name;
            shown.push_back(line);
        }
        EXPECT_EQ(shown, c.read);
        EXPECT_EQ(read.unread, c.unread);
        // An entry broken off by the end of the file is in neither count: two whole games and a
        // third cut short give 2 entries and 0 unread. The list of wrong shapes gives 2 + 5 = 7.
        EXPECT_EQ(read.entries, c.read.size() + c.unread);
        const ArchivedSummaries summaries = load_archived_summaries(folder.path());
        EXPECT_EQ(summaries.games.size(), c.read.size());
        EXPECT_EQ(summaries.unread, c.unread);
    }
}

TEST(ArchivedGames, AFileThatCannotBeReadIsNotAnEmptyArchive) {
    for (const auto make : {testing::make_unopenable, testing::make_unreadable}) {
        TempFolder folder;
        // The content is a valid empty list, so a reader that got at the bytes would report a
        // list. The file has to exist before its access is spoilt.
        write_bytes(folder.path() / HISTORY_PATH, "[]");
        make(folder.path() / HISTORY_PATH);
        EXPECT_EQ(load_archived_games(folder.path()).condition, ArchiveCondition::unreadable);
        EXPECT_EQ(load_archived_summaries(folder.path()).condition, ArchiveCondition::unreadable);
    }
}

TEST(ArchivedGames, TheTableHoldsTheGamesTheScreenShows) {
    // The third text tries the table's keys: the log holds its own table_cost and payments, which
    // must not replace the game's, and the last entry repeats payments, where the later, empty
    // list counts. Names with a leading = or a semicolon must come out alike both ways.
    const std::pair<const char*, std::size_t> texts[] = {
        {R"({"mode": "zirk"})", 0},
        {R"([{"mode": "zirk"}, {"players": [)", 1},  // cut off: the game before the cut
        {R"([1, "x", {"mode": "kolhoz", "completed_at": "2024-05-02T21:05:44", "table_cost": 301, "payments": [1, 300],
            "log": [{"table_cost": "]}", "payments": 7}], "players": [{"name": "Иван", "balance": 300},
            {"name": "=Пётр", "balance": -300}]}, {"payments": [5], "table_cost": 5, "payments": [],
            "players": [{"name": "Аня; Боря", "balance": 0}]}])", 2},
    };
    for (const auto& [text, games] : texts) {
        SCOPED_TRACE(text);
        TempFolder folder;
        write_bytes(folder.path() / HISTORY_PATH, text);
        GamesTable loaded;
        for (const json& entry : load_completed_history(folder.path())) loaded.add(entry);
        const GamesTable fast = load_archived_table(folder.path());
        // The cut-off text does not parse as a whole, so the loader has no table to compare with;
        // its one surviving game is checked by the count below, which holds for every text.
        if (parse_file_text(text)) {
            EXPECT_EQ(fast.text(), loaded.text());
        }
        EXPECT_EQ(fast.games(), games);
    }
}

TEST(ArchivedGames, AMissingArchiveHasNoEntries) {
    TempFolder folder;
    // Nothing was written to the folder, so there is no history file at all. The read must still
    // return normally, with zero entries and no games.
    const ArchivedGames read = load_archived_games(folder.path());
    EXPECT_EQ(read.entries, 0u);
    EXPECT_TRUE(read.games.empty());
}

}  // namespace
}  // namespace zirk
