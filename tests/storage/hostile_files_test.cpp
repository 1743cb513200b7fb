// Every file of the hostile corpus, in the data file it is made for: the loaders take it
// without crashing, tell a damaged game from a good one, never change the file, and the
// engine runs every operation the screens offer over whatever they accept, keeping money
// whole. (The sanitizer build runs this too, so undefined behaviour anywhere fails it.)
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/actions.h"
#include "core/game.h"
#include "core/settlement.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/temp_folder.h"
#include "support/hostile_files.h"

namespace zirk {
namespace testing {

// A failing case of the table is named by what it holds.
void PrintTo(const HostileFile& c, std::ostream* out) { *out << c.what << " (" << c.file << ")"; }

}  // namespace testing
namespace {

using testing::HostileFile;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// The sum of the balances and the bank, or nothing when it leaves the 64-bit range.
std::optional<Money> money_on_the_table(const json& record) {
    std::optional<Money> sum = read_int(record, "bank", 0);
    for (const json& p : read_array(record, "players")) {
        if (sum) sum = checked_add(*sum, read_int(p, "balance", 0));
    }
    return sum;
}

// Every operation of the game and settlement screens over the record, as their buttons and
// fields run them, checked for what must always hold.
void play_everything(json record) {
    const Now now{1714597200.5, "21:00:00", "2024-05-01T21:00:00"};
    const std::optional<json> shown = display_repair(record);
    ASSERT_EQ(shown.has_value(), !record_damaged(record));
    if (!shown) return;  // the game screen sends the user home with a message
    record = *shown;

    const struct {
        const char* action;
        Money color;
    } presses[] = {{"plus", 0}, {"zirk", 0}, {"penalty", 0}, {"next", 0}, {"reverse", 0}, {"color", 0}, {"color", 3}, {"color", -1}, {"color", 1LL << 62}, {"plus", 0}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& press : presses) {
            SCOPED_TRACE(press.action);
            const std::optional<Money> before = money_on_the_table(record);
            const json unchanged = record;
            const ActionResult r = apply_action(record, press.action, press.color, now);
            if (!r.effective) {
                EXPECT_EQ(record, unchanged) << "a refused press changed the game";
                continue;
            }
            if (before) {
                EXPECT_EQ(money_on_the_table(record), before) << "money appeared or vanished";
            }
            EXPECT_LE(read_array(record, "history").size(), LOG_LIMIT);
        }
    }
    for (int i = 0; i < 25; ++i) {
        const json unchanged = record;
        const UndoResult r = undo_action(record);
        if (!r.effective) {
            EXPECT_EQ(record, unchanged) << "a refused undo changed the game";
        }
    }

    json finished = record;
    const FinishResult f = finish_game(finished);
    if (f.bank_left) {
        EXPECT_EQ(finished, record) << "a refused finish changed the game";
    }
    for (const auto& texts : std::vector<std::vector<std::string>>{
             {}, {"1000", "800"}, {"-5", "9223372036854775807", "9223372036854775807"}}) {
        for (const std::string cost : {"1800", "0", "99999999999999999999", "-1"}) {
            const SettlementResult s = calculate_settlement(finished, cost, texts);
            if (!s.ok) continue;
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
    const std::string bytes = c.bytes();
    write_bytes(dir / c.file, bytes);

    if (c.file == SAVE_PATH) {
        const LoadedState loaded = read_state(dir.path());
        ASSERT_TRUE(loaded.record.is_object());
        EXPECT_EQ(loaded.record, load_state(dir.path()));
        const bool good = !loaded.record.empty() && !record_damaged(loaded.record);
        EXPECT_EQ(loaded.condition, good ? StoredState::game : StoredState::unreadable);
        if (bytes.size() > MAX_STATE_BYTES) {
            EXPECT_TRUE(loaded.record.empty()) << "a file over the limit was read";
        }
        play_everything(loaded.record);
        if (loaded.condition == StoredState::unreadable) {
            ASSERT_TRUE(set_aside_state(dir.path(), "2024-05-01T21:30:05"));
            EXPECT_EQ(read_bytes(dir / (std::string(UNREADABLE_STATE_PREFIX) + "20240501-213005")), bytes);
            EXPECT_EQ(read_state(dir.path()).condition, StoredState::none);
            return;
        }
    } else if (c.file == HISTORY_PATH) {
        const json archive = load_completed_history(dir.path());
        ASSERT_TRUE(archive.is_array());
        for (const json& entry : archive) play_everything(entry);
        json game = testing::hostile_base_game("zirk", "completed");
        ASSERT_TRUE(append_history(dir.path(), game, "2024-05-01T21:30:05"));
        const json after = load_completed_history(dir.path());
        ASSERT_FALSE(after.empty());
        EXPECT_EQ(after[0], game);
        if (!archive.empty()) {
            EXPECT_EQ(after.size(), archive.size() + 1) << "an archived game was lost";
        }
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
    EXPECT_TRUE(read_bytes(dir / c.file) == bytes) << "reading changed the file";
}

// "12_a_name_of_a_million_letters_in_one_word_running": the number keeps names apart.
std::string case_name(const ::testing::TestParamInfo<HostileFile>& info) {
    std::string name = std::to_string(info.index);
    bool gap = true;
    for (const char ch : info.param.what) {
        const bool word = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (word) {
            if (gap) name += '_';
            name += ch;
        }
        gap = !word;
        if (name.size() >= 72) break;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, HostileFileCase, ::testing::ValuesIn(corpus()), case_name);

// What the biggest cases must give: the limits of the readers, not only their survival.
TEST(HostileFiles, TheLargestFilesAreRefusedOrTakenAsTheLimitsSay) {
    const std::map<std::string, StoredState> expected = {
        {"100 000 players as the app writes a file (running)", StoredState::unreadable},  // over 4 MiB
        {"100 000 players in a compact file (running)", StoredState::unreadable},         // damaged
        {"100 000 players in a compact file (settlement)", StoredState::unreadable},
        {"a name of a million letters in one word (running)", StoredState::game},
        {"a name of a million characters in words (settlement)", StoredState::game},
        {"10 000 coloured balls (running)", StoredState::game},
        {"100 000 log entries (running)", StoredState::game},
        {"a million levels of nesting in the players", StoredState::unreadable},
        {"1e400 in every numeric field (zirk, running)", StoredState::unreadable},
        {"-9223372036854775808 in every numeric field (kolhoz, settlement)", StoredState::game},
    };
    int seen = 0;
    for (const HostileFile& c : corpus()) {
        const auto want = expected.find(c.what);
        if (want == expected.end()) continue;
        SCOPED_TRACE(c.what);
        ++seen;
        TempFolder dir;
        const std::string bytes = c.bytes();
        write_bytes(dir / c.file, bytes);
        const LoadedState loaded = read_state(dir.path());
        EXPECT_EQ(loaded.condition, want->second);
        if (want->second == StoredState::game) {
            EXPECT_LE(bytes.size(), MAX_STATE_BYTES) << "the case no longer fits the size limit";
        }
        if (c.what.find("compact") != std::string::npos) {
            EXPECT_LE(bytes.size(), MAX_STATE_BYTES) << "the case no longer tests the player limit";
            EXPECT_EQ(player_count(loaded.record), static_cast<Money>(MAX_PLAYERS) + 1)
                << "a damaged list of players is carried whole from view to view";
            EXPECT_EQ(read_array(json::parse(bytes), "players").size(), 100000u) << "the file was changed";
        }
    }
    EXPECT_EQ(seen, static_cast<int>(expected.size())) << "a named case is missing from the corpus";

    TempFolder dir;
    std::string big = "{\"ui_sounds\": false, \"pad\": \"";
    big.append(MAX_SETTINGS_BYTES - big.size() - 2, 'x');
    big += "\"}";
    ASSERT_EQ(big.size(), MAX_SETTINGS_BYTES);
    write_bytes(dir / SETTINGS_PATH, big);
    EXPECT_FALSE(read_bool(load_settings(dir.path()), "ui_sounds", true)) << "a settings file at the limit is read";
    write_bytes(dir / SETTINGS_PATH, big + " ");
    EXPECT_EQ(load_settings(dir.path()), default_settings()) << "one byte over the limit gives the defaults";
}

}  // namespace
}  // namespace zirk
