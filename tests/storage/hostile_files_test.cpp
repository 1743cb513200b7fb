// Every file of the hostile corpus, in the data file it is made for: the loaders take it
// without crashing, tell a damaged game from a good one, never change the file, and the
// engine runs every operation the screens offer over whatever they accept, keeping money
// whole. (The sanitizer build runs this too, so undefined behaviour anywhere fails it.)
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "core/actions.h"
#include "core/game.h"
#include "core/settlement.h"
#include "storage/atomic_file.h"
#include "storage/archive_games.h"
#include "storage/data_files.h"
#include "storage/temp_folder.h"
#include "support/hostile_files.h"

namespace zirk {
namespace {

using testing::HostileFile;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// The sum of the balances and the bank, or nothing when it leaves the 64-bit range.
std::optional<Money> money_on_the_table(const json& record) {
    // A missing bank or balance counts as 0. Once one addition leaves the 64-bit range the sum is
    // empty and stays empty, since the loop adds only while it holds a value.
    std::optional<Money> sum = read_int(record, "bank", 0);
    for (const json& p : read_array(record, "players")) {
        if (sum) sum = checked_add(*sum, read_int(p, "balance", 0));
    }
    return sum;
}

// Every operation of the game and settlement screens over the record, as their buttons and
// fields run them, checked for what must always hold.
void play_everything(json record) {
    // The three fields name the same moment in UTC: 1714597200 seconds after the epoch is
    // 2024-05-01 21:00:00.
    const Now now{1714597200.5, "21:00:00", "2024-05-01T21:00:00"};
    const std::optional<json> shown = display_repair(record);
    // A repaired record must come back exactly when the record is not damaged. A failed ASSERT
    // here leaves only this function, and the calling test goes on.
    ASSERT_EQ(shown.has_value(), !record_damaged(record));
    if (!shown) return;  // the game screen sends the user home with a message
    record = *shown;

    // The color presses try 0 and 3, then a negative number and 2 to the power 62, which no list
    // could have as an index. Each must either take effect or leave the record alone.
    const struct {
        const char* action;
        Money color;
    } presses[] = {{"plus", 0}, {"zirk", 0}, {"penalty", 0}, {"next", 0}, {"reverse", 0}, {"color", 0}, {"color", 3}, {"color", -1}, {"color", 1LL << 62}, {"plus", 0}};
    // The rounds share one record, so a later round starts from the state and log that the earlier
    // presses left behind: 30 presses in all.
    for (int round = 0; round < 3; ++round) {
        for (const auto& press : presses) {
            SCOPED_TRACE(press.action);
            // An empty sum means the accepted record already holds more than 64 bits can count.
            // There is then nothing to compare with, and the money check is skipped for that
            // press.
            const std::optional<Money> before = money_on_the_table(record);
            const json unchanged = record;
            const ActionResult r = apply_action(record, press.action, press.color, now);
            if (!r.effective) {
                EXPECT_EQ(record, unchanged) << "a refused press changed the game";
                continue;
            }
            if (before) {
                // Both sides are optional, so a press that pushes the total out of range fails
                // here too: an empty sum never equals a present one.
                EXPECT_EQ(money_on_the_table(record), before) << "money appeared or vanished";
            }
            EXPECT_LE(read_array(record, "history").size(), LOG_LIMIT);
        }
    }
    // When the log runs out before 25 undos, the remaining calls must be refused and leave the
    // record as it was.
    for (int i = 0; i < 25; ++i) {
        const json unchanged = record;
        const UndoResult r = undo_action(record);
        if (!r.effective) {
            EXPECT_EQ(record, unchanged) << "a refused undo changed the game";
        }
    }

    // The finish works on a copy, so that record is still there to compare with. When money left
    // in the bank refuses the finish, the settlements below run over the unfinished game.
    json finished = record;
    const FinishResult f = finish_game(finished);
    if (f.bank_left) {
        EXPECT_EQ(finished, record) << "a refused finish changed the game";
    }
    // The lists give no texts, two plain amounts, and a negative one beside two copies of the
    // largest 64-bit number, whose sum overflows. Each list meets all four costs; the 20-digit
    // cost does not fit in 64 bits either.
    for (const auto& texts : std::vector<std::vector<std::string>>{
             {}, {"1000", "800"}, {"-5", "9223372036854775807", "9223372036854775807"}}) {
        for (const std::string cost : {"1800", "0", "99999999999999999999", "-1"}) {
            const SettlementResult s = calculate_settlement(finished, cost, texts);
            if (!s.ok) continue;
            // A fresh copy for each combination keeps one stored settlement from reaching the
            // next, so the count below is of this result's transfers alone.
            json settled = finished;
            store_settlement(settled, s);
            EXPECT_EQ(read_array(settled, "settlement").size(), s.transfers.size());
        }
    }
}

// The corpus, made once per test program: each case makes its bytes only when it runs.
const std::vector<HostileFile>& corpus() {
    static const std::vector<HostileFile> cases = testing::hostile_corpus();
    return cases;
}

TEST(HostileFiles, TheCorpusReachesEveryDataFile) {
    ASSERT_GT(corpus().size(), 500u);
    // A path that no case uses is created with a count of 0 by the lookups below, so it fails the
    // comparison.
    std::map<std::string, int> per_file;
    for (const HostileFile& c : corpus()) ++per_file[c.file];
    EXPECT_GT(per_file[SAVE_PATH], 100);
    EXPECT_GT(per_file[HISTORY_PATH], 50);
    EXPECT_GT(per_file[SETTINGS_PATH], 10);
}

// One case of the corpus per test, so that ctest can run shards of the table side by side.
class HostileFileCase : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileFileCase, LoadersTakeTheFileAndTheEngineEveryRecordTheyAccept) {
    const HostileFile& c = GetParam();
    SCOPED_TRACE(c.what);
    TempFolder dir;
    // The bytes are kept for the whole test, because the checks below compare the files on disk
    // with them.
    const std::string bytes = c.bytes();
    write_bytes(dir / c.file, bytes);

    if (c.file == SAVE_PATH) {
        const LoadedState loaded = read_state(dir.path());
        // Even an unreadable file must give an object, possibly an empty one.
        ASSERT_TRUE(loaded.record.is_object());
        EXPECT_EQ(loaded.record, load_state(dir.path()));
        // The file exists, so only two conditions are possible: game for a record that is neither
        // empty nor damaged, unreadable for everything else.
        const bool good = !loaded.record.empty() && !record_damaged(loaded.record);
        EXPECT_EQ(loaded.condition, good ? StoredState::game : StoredState::unreadable);
        if (bytes.size() > MAX_STATE_BYTES) {
            EXPECT_TRUE(loaded.record.empty()) << "a file over the limit was read";
        }
        play_everything(loaded.record);
        if (loaded.condition == StoredState::unreadable) {
            // The time becomes the end of the new file name, with its separators dropped:
            // 2024-05-01T21:30:05 gives 20240501-213005.
            ASSERT_TRUE(set_aside_state(dir.path(), "2024-05-01T21:30:05"));
            EXPECT_EQ(read_bytes(dir / (std::string(UNREADABLE_STATE_PREFIX) + "20240501-213005")), bytes);
            EXPECT_EQ(read_state(dir.path()).condition, StoredState::none);
            // The file has moved, so the comparison at the end of the test would find nothing
            // under the old name.
            return;
        }
    } else if (c.file == HISTORY_PATH) {
        const json archive = load_completed_history(dir.path());
        ASSERT_TRUE(archive.is_array());
        for (const json& entry : archive) play_everything(entry);
        // Read entry by entry, every entry of the archive survives the next completion.
        const ArchivedGames before = load_archived_games(dir.path());
        json game = testing::hostile_base_game("zirk", "completed");
        // The unique start keeps this game apart from every archived one, so the count must grow
        // by exactly one.
        game["created_at"] = "a start that no hostile file holds";
        const HistoryAppend appended = add_to_history(dir.path(), game, "2024-05-01T21:30:05");
        ASSERT_TRUE(appended.ok);
        const ArchivedGames after = load_archived_games(dir.path());
        ASSERT_FALSE(after.games.empty());
        // The newest game goes to the front of the archive.
        EXPECT_EQ(after.games[0], archive_entry_of(game));
        const bool a_list = before.condition == ArchiveCondition::list;
        EXPECT_EQ(appended.set_aside.empty(), a_list) << "a list was set aside, or a damaged file was not";
        // Entries read before a cut are carried into the new archive although the damaged file is
        // also set aside: 3 entries become 4. For other damage no count is promised.
        if (a_list || before.condition == ArchiveCondition::cut_off) {
            EXPECT_EQ(after.entries, before.entries + 1) << "an archived entry was lost";
            EXPECT_EQ(after.unread, before.unread);
        }
        if (!a_list) {
            EXPECT_TRUE(read_bytes(dir / appended.set_aside) == bytes) << "the damaged archive was lost";
        } else if (!archive.empty()) {
            EXPECT_EQ(load_completed_history(dir.path()).size(), archive.size() + 1) << "a JSON archive is no longer JSON";
        }
        // The append has rewritten the archive, so the unchanged-file check below does not apply.
        return;
    } else {
        const json cfg = load_settings(dir.path());
        ASSERT_EQ(cfg.size(), 5u);
        for (const char* key : {"ui_sounds", "game_sounds", "haptics", "confirm_finish"}) {
            ASSERT_TRUE(cfg[key].is_boolean()) << key;
        }
        if (bytes.size() > MAX_SETTINGS_BYTES) {
            EXPECT_EQ(cfg, default_settings()) << "a file over the limit was read";
        }
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole contents, which can be
    // megabytes.
    EXPECT_TRUE(read_bytes(dir / c.file) == bytes) << "reading changed the file";
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileFileCase, ::testing::ValuesIn(corpus()),
                         [](const ::testing::TestParamInfo<HostileFile>& case_info) {
                             return testing::hostile_case_name(case_info.index, case_info.param);
                         });

// What the biggest cases must give: the limits of the readers, not only their survival.
struct LimitCase {
    const char* what;  // a case of the corpus
    StoredState condition;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LimitCase. Without it the struct is printed as raw bytes, pointer included.
void PrintTo(const LimitCase& c, std::ostream* out) { *out << c.what; }

class HostileLimitCase : public ::testing::TestWithParam<LimitCase> {};

// Whatever file the case names, the result is read as the saved game, so only cases made for that
// file belong in the table.
TEST_P(HostileLimitCase, TheLargestFilesAreRefusedOrTakenAsTheLimitsSay) {
    const LimitCase& want = GetParam();
    const auto found = std::find_if(corpus().begin(), corpus().end(),
                                    [&](const HostileFile& c) { return c.what == want.what; });
    // This must stop the test before the iterator is dereferenced. A case renamed in the corpus
    // ends here.
    ASSERT_NE(found, corpus().end()) << "a named case is missing from the corpus";
    const HostileFile& c = *found;
    TempFolder dir;
    const std::string bytes = c.bytes();
    write_bytes(dir / c.file, bytes);
    const LoadedState loaded = read_state(dir.path());
    EXPECT_EQ(loaded.condition, want.condition);
    if (want.condition == StoredState::game) {
        EXPECT_LE(bytes.size(), MAX_STATE_BYTES) << "the case no longer fits the size limit";
    }
    // The compact cases must be refused for their number of players, not their size. The loaded
    // list is therefore cut to one player over the limit: still damaged, but small enough to copy.
    if (c.what.find("compact") != std::string::npos) {
        EXPECT_LE(bytes.size(), MAX_STATE_BYTES) << "the case no longer tests the player limit";
        EXPECT_EQ(player_count(loaded.record), static_cast<Money>(MAX_PLAYERS) + 1)
            << "a damaged list of players is carried whole from view to view";
        EXPECT_EQ(read_array(json::parse(bytes), "players").size(), 100000u) << "the file was changed";
    }
}

// The texts must match the corpus letter for letter. The last two rows mark the numeric edge:
// 1e400 is beyond a double and is refused, while the lowest 64-bit integer is a valid number and
// is accepted.
INSTANTIATE_TEST_SUITE_P(
    Corpus, HostileLimitCase,
    ::testing::Values(
        LimitCase{"100 000 players as the app writes a file (running)", StoredState::unreadable},  // over 4 MiB
        LimitCase{"100 000 players in a compact file (running)", StoredState::unreadable},         // damaged
        LimitCase{"100 000 players in a compact file (settlement)", StoredState::unreadable},
        LimitCase{"a name of a million letters in one word (running)", StoredState::game},
        LimitCase{"a name of a million characters in words (settlement)", StoredState::game},
        LimitCase{"10 000 coloured balls (running)", StoredState::game},
        LimitCase{"100 000 log entries (running)", StoredState::game},
        LimitCase{"a million levels of nesting in the players", StoredState::unreadable},
        LimitCase{"1e400 in every numeric field (zirk, running)", StoredState::unreadable},
        LimitCase{"-9223372036854775808 in every numeric field (kolhoz, settlement)", StoredState::game}));

TEST(HostileFiles, ASettingsFileIsReadUpToItsLimitAndNotAByteBeyond) {
    TempFolder dir;
    std::string big = "{\"ui_sounds\": false, \"pad\": \"";
    // The 2 leaves room for the closing quote and brace. The opening text is 29 bytes, so the
    // padding is the limit less 31, and 29 + (limit - 31) + 2 is the limit exactly.
    big.append(MAX_SETTINGS_BYTES - big.size() - 2, 'x');
    big += "\"}";
    ASSERT_EQ(big.size(), MAX_SETTINGS_BYTES);
    write_bytes(dir / SETTINGS_PATH, big);
    // The fallback is true, so false can only have come from the file.
    EXPECT_FALSE(read_bool(load_settings(dir.path()), "ui_sounds", true)) << "a settings file at the limit is read";
    // A trailing space is valid JSON, so only the size can cause the refusal.
    write_bytes(dir / SETTINGS_PATH, big + " ");
    EXPECT_EQ(load_settings(dir.path()), default_settings()) << "one byte over the limit gives the defaults";
}

}  // namespace
}  // namespace zirk
