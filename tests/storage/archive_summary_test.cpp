#include "storage/archive_summary.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "storage/archive_games.h"
#include "storage/completion_summary.h"
#include "storage/data_files.h"
#include "storage/history_copy.h"
#include "storage/temp_folder.h"

namespace zirk {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

json game(const std::string& first, Money balance, const std::string& created) {
    return json{{"mode", balance % 2 ? "kolhoz" : "zirk"},
                {"players", json::array({{{"name", first}, {"balance", balance}}, {{"name", "Пётр"}, {"balance", -balance}}})},
                {"settlement", json::array({{{"from", "Пётр"}, {"to", first}, {"amount", balance}}})},
                {"history", json::array({{{"type", "plus"}, {"text", first + ": ПЛЮС"}}})},
                {"created_at", created},
                {"completed_at", created + "Z"},
                {"status", "completed"},
                {"app_data_id", APP_DATA_ID}};
}

// An archive as the app writes it, of `count` games, with the bytes of `extra` entries after them.
std::string archive_text(int count, const std::string& extra = {}) {
    json list = json::array();
    for (int i = 0; i < count; ++i) list.push_back(game("Иван" + std::to_string(i), 10 * i, "2024-05-0" + std::to_string(1 + i % 9)));
    std::string text = list.dump(2);
    if (!extra.empty()) text.insert(text.size() - 2, (count > 0 ? "," : "") + extra);
    return text;
}

void expect_same(const ArchivedGames& got, const ArchivedGames& truth) {
    EXPECT_EQ(got.condition, truth.condition);
    EXPECT_EQ(got.entries, truth.entries);
    EXPECT_EQ(got.unread, truth.unread);
    EXPECT_EQ(got.games, truth.games);
}

// A data folder and a cache folder, with a mark on the summary file as it is now, which
// tells whether a later read kept that file (read from it) or replaced it (made it again).
struct Folders {
    TempFolder data;
    TempFolder cache;
    fs::path archive() const { return data.path() / HISTORY_PATH; }
    // In a folder not made yet, as the cache folder of a first run is.
    fs::path summary() const { return cache.path() / "zirk-dedora" / ARCHIVE_SUMMARY_NAME; }
    ArchiveSource source() const { return ArchiveSource(data.path(), summary()); }
    ArchivedGames with_summary() const { return load_archived_games(source()); }
    ArchivedGames walked() const { return load_archived_games(data.path()); }
    void mark() const {
        std::error_code ec;
        fs::remove(cache.path() / "mark", ec);
        fs::create_hard_link(summary(), cache.path() / "mark", ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    bool kept() const {
        std::error_code ec;
        return fs::equivalent(summary(), cache.path() / "mark", ec);
    }
};

// ---- Read from the summary while it is the archive's ----

TEST(ArchiveSummary, GivesWhatTheWalkGivesAndIsReadWhileTheArchiveStaysAsItIs) {
    const struct {
        const char* what;
        std::string text;
        bool summed_up;  // a file with entries keeps a summary
    } cases[] = {
        {"a list", archive_text(5), true},
        {"an empty list", "[]", true},
        {"damaged entries among games", archive_text(3, R"(7, {"players": "x"}, {"mode": [)" + std::string(300, '[') + "]}"), true},
        {"bytes that are not UTF-8", archive_text(2, "{\"players\": [{\"name\": \"\xff\xfe\"}]}"), true},
        {"cut off", archive_text(4).substr(0, archive_text(4).size() - 40), true},
        {"not a list", R"({"mode": "zirk"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folders f;
        write_bytes(f.archive(), c.text);
        const ArchivedGames truth = f.walked();
        expect_same(f.with_summary(), truth);
        ASSERT_EQ(fs::exists(f.summary()), c.summed_up);
        if (!c.summed_up) continue;
        f.mark();
        expect_same(f.with_summary(), truth);
        EXPECT_TRUE(f.kept());
        const std::vector<GameSummary> walked_summaries = load_archived_summaries(f.data.path()).games;
        const ArchivedSummaries summaries = load_archived_summaries(f.source());
        EXPECT_TRUE(f.kept());
        ASSERT_EQ(summaries.games.size(), walked_summaries.size());
        for (std::size_t i = 0; i < summaries.games.size(); ++i) {
            EXPECT_EQ(summaries.games[i].completed_at, walked_summaries[i].completed_at);
            EXPECT_EQ(summaries.games[i].players, walked_summaries[i].players);
        }
    }
}

// A read asked to stop (its view left) stops after the game it is at, whether it walks the
// archive to make the summary or reads the summary, hands nothing back, and leaves no
// summary half made: the next read finds the archive's own, or makes it whole.
TEST(ArchiveSummary, AReadAskedToStopStopsAfterTheGameItIsAtAndLeavesNoSummaryHalfMade) {
    for (const bool summed_up : {false, true}) {
        SCOPED_TRACE(summed_up ? "read from the summary" : "walked to make the summary");
        Folders f;
        write_bytes(f.archive(), archive_text(5));
        if (summed_up) {
            ASSERT_EQ(f.with_summary().games.size(), 5u);
            f.mark();
        }
        std::stop_source stop;
        int taken = 0;
        const ArchivedGames read = load_archived_games(f.source(), stop.get_token(), [&](const ArchivedGame&) {
            ++taken;
            stop.request_stop();
        });
        EXPECT_EQ(taken, 1) << "the read went on after it was asked to stop";
        EXPECT_EQ(read.entries, 0u);
        EXPECT_EQ(fs::exists(f.summary()), summed_up);
        if (summed_up) {
            EXPECT_TRUE(f.kept());
        }
        expect_same(f.with_summary(), f.walked());
        EXPECT_EQ(f.with_summary().games.size(), 5u);
    }
}

// A read that waits for a completion's update of the summary (on another thread) ends as
// soon as it is asked to stop, with nothing, while the update is still under way; one not
// asked to stop reads the archive once the update has ended.
TEST(ArchiveSummary, AReadWaitingForACompletionsUpdateEndsWhenAskedToStop) {
    Folders f;
    write_bytes(f.archive(), archive_text(3));
    ASSERT_EQ(f.with_summary().games.size(), 3u);

    std::mutex m;
    std::condition_variable_any changed;
    bool held = false, let_go = false, timed_out = false;
    std::jthread update([&] {
        const SummaryUpdate under_way;
        std::unique_lock lock(m);
        held = true;
        changed.notify_all();
        // Let go after a long while should the read wrongly wait for it: the test then fails
        // instead of hanging.
        timed_out = !changed.wait_for(lock, std::chrono::seconds(20), [&] { return let_go; });
    });
    {
        std::unique_lock lock(m);
        changed.wait(lock, [&] { return held; });
    }

    std::stop_source stop;
    int taken = 0;
    ArchivedGames stopped;
    std::jthread read([&] {
        stopped = load_archived_games(f.source(), stop.get_token(), [&taken](const ArchivedGame&) { ++taken; });
    });
    stop.request_stop();
    read.join();
    {
        const std::lock_guard lock(m);
        EXPECT_FALSE(timed_out) << "the read asked to stop waited for the update";
    }
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(stopped.entries, 0u);

    ArchivedGames after;
    std::jthread unstopped([&] { after = load_archived_games(f.source()); });
    {
        const std::lock_guard lock(m);
        let_go = true;
        changed.notify_all();
    }
    unstopped.join();
    EXPECT_EQ(after.games.size(), 3u);
}

// ---- Any other summary is made again, and never shows what the archive does not hold ----

TEST(ArchiveSummary, OneThatIsNotTheArchivesIsMadeAgainFromTheArchive) {
    const struct {
        const char* what;
        std::function<void(const Folders&)> change;
    } cases[] = {
        {"a hand edit of a name that keeps the size and the modification time",
         [](const Folders& f) {
             struct stat before {};
             ASSERT_EQ(::stat(f.archive().c_str(), &before), 0);
             std::string text = read_bytes(f.archive());
             const std::size_t at = text.rfind("Иван0");
             ASSERT_NE(at, std::string::npos);
             text.replace(at, std::string("Иван0").size(), "Ивам0");
             write_bytes(f.archive(), text);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, f.archive().c_str(), times, 0), 0);
         }},
        {"a game added by hand at the end", [](const Folders& f) { write_bytes(f.archive(), archive_text(4)); }},
        {"the archive of another folder put in its place",
         [](const Folders& f) {
             TempFolder other;
             write_bytes(other.path() / HISTORY_PATH, archive_text(2, "1"));
             fs::rename(other.path() / HISTORY_PATH, f.archive());
         }},
        {"the summary of another archive put in its place",
         [](const Folders& f) {
             Folders other;
             write_bytes(other.archive(), archive_text(6));
             (void)other.with_summary();
             fs::copy_file(other.summary(), f.summary(), fs::copy_options::overwrite_existing);
             f.mark();
         }},
        {"a name in the summary changed in place",
         [](const Folders& f) {
             std::string bytes = read_bytes(f.summary());
             const std::size_t at = bytes.find("Иван1");
             ASSERT_NE(at, std::string::npos);
             bytes.replace(at, std::string("Иван1").size(), "Ивам1");
             write_bytes(f.summary(), bytes);
             f.mark();
         }},
        {"the summary cut short",
         [](const Folders& f) {
             const std::string bytes = read_bytes(f.summary());
             write_bytes(f.summary(), bytes.substr(0, bytes.size() - 9));
             f.mark();
         }},
        {"the summary emptied",
         [](const Folders& f) {
             write_bytes(f.summary(), "");
             f.mark();
         }},
        {"a completion killed after its archive was put in place, before its summary followed",
         [](const Folders& f) {
             json state = game("Анна", 70, "2024-06-01");
             ASSERT_TRUE(add_to_history(f.data.path(), state, "2024-06-01T22:00:00").ok);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folders f;
        write_bytes(f.archive(), archive_text(3));
        (void)f.with_summary();
        f.mark();
        c.change(f);
        const ArchivedGames truth = f.walked();
        expect_same(f.with_summary(), truth);
        EXPECT_FALSE(f.kept());
        // The summary made again is read from then on.
        f.mark();
        expect_same(f.with_summary(), truth);
        EXPECT_TRUE(f.kept());
    }
}

TEST(ArchiveSummary, AnArchiveThatIsGoneOrCannotBeReadShowsNoGameOfItsSummary) {
    const struct {
        const char* what;
        std::function<void(const fs::path&)> change;
        ArchiveCondition condition;
    } cases[] = {
        {"deleted", [](const fs::path& file) { fs::remove(file); }, ArchiveCondition::missing},
        {"cannot be opened", testing::make_unopenable, ArchiveCondition::unreadable},
        {"cannot be read", testing::make_unreadable, ArchiveCondition::unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folders f;
        write_bytes(f.archive(), archive_text(3));
        (void)f.with_summary();
        c.change(f.archive());
        const ArchivedGames got = f.with_summary();
        EXPECT_EQ(got.condition, c.condition);
        EXPECT_TRUE(got.games.empty());
        EXPECT_EQ(got.entries, 0u);
    }
}

// ---- Kept up to date by completion and restore ----

TEST(ArchiveSummary, ACompletionPutsItsGameInTheSummaryWithoutAWalk) {
    const struct {
        const char* what;
        std::string before;  // "" for no archive
        bool summary_first;  // a view read the archive (and made its summary) before
    } cases[] = {
        {"no archive yet", "", false},
        {"a list summed up before", archive_text(4, "[1]"), true},
        {"a cut-off archive summed up before", archive_text(3).substr(0, archive_text(3).size() - 30), true},
        {"an archive that is not a list", "{}", false},
        {"a list never summed up", archive_text(4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folders f;
        if (!c.before.empty()) write_bytes(f.archive(), c.before);
        if (c.summary_first) (void)f.with_summary();
        json state = game("Анна", 70, "2024-06-01");
        const HistoryAppend added = add_to_history(f.data.path(), state, "2024-06-01T22:00:00", f.summary());
        ASSERT_TRUE(added.ok);
        const ArchivedGames truth = f.walked();
        ASSERT_EQ(truth.games.front().players.front().name, "Анна");
        // Only a new archive of the game alone, or one whose summary was there, is summed up
        // by the completion; any other is left for the next view.
        const bool summed_up = c.summary_first || truth.entries == 1;
        ASSERT_EQ(fs::exists(f.summary()), summed_up);
        if (summed_up) f.mark();
        expect_same(f.with_summary(), truth);
        EXPECT_EQ(f.kept(), summed_up);
        // The same game again changes nothing.
        f.mark();
        json again = game("Анна", 70, "2024-06-01");
        EXPECT_TRUE(add_to_history(f.data.path(), again, "2024-06-01T22:05:00", f.summary()).already);
        expect_same(f.with_summary(), truth);
        EXPECT_TRUE(f.kept());
    }
}

TEST(ArchiveSummary, ACompletionAfterAHandEditNeverKeepsTheOldGames) {
    Folders f;
    write_bytes(f.archive(), archive_text(4));
    (void)f.with_summary();
    write_bytes(f.archive(), archive_text(2));  // two games removed by hand
    json state = game("Анна", 70, "2024-06-01");
    ASSERT_TRUE(add_to_history(f.data.path(), state, "2024-06-01T22:00:00", f.summary()).ok);
    const ArchivedGames truth = f.walked();
    ASSERT_EQ(truth.entries, 3u);
    expect_same(f.with_summary(), truth);
}

// The notice of a completion waits for no summary: the summary follows the told result,
// and a view that reads it meanwhile, on a thread of its own or on the completion's own
// thread, gets the new archive's games.
TEST(ArchiveSummary, ABackgroundCompletionTellsItsEndBeforeItSumsUp) {
    Folders f;
    write_bytes(f.archive(), archive_text(3));
    (void)f.with_summary();
    f.mark();
    json state = game("Анна", 70, "2024-06-01");
    bool old_summary_when_told = false;
    std::size_t seen_on_its_thread = 0;
    std::size_t seen_meanwhile = 0;
    std::thread view;
    {
        BackgroundAppend appending(
            f.data.path(), state, "2024-06-01T22:00:00",
            [&](bool) {
                old_summary_when_told = f.kept();
                view = std::thread([&] { seen_meanwhile = f.with_summary().games.size(); });
                seen_on_its_thread = f.with_summary().games.size();
            },
            f.summary());
        ASSERT_TRUE(appending.wait());
    }
    view.join();
    EXPECT_TRUE(old_summary_when_told);
    EXPECT_EQ(seen_on_its_thread, 4u);
    EXPECT_EQ(seen_meanwhile, 4u);
    const ArchivedGames truth = f.walked();
    ASSERT_EQ(truth.entries, 4u);
    f.mark();
    expect_same(f.with_summary(), truth);
    EXPECT_TRUE(f.kept());
}

TEST(ArchiveSummary, ARestoredArchiveIsSummedUpAgain) {
    Folders f;
    write_bytes(f.archive(), archive_text(2));
    (void)f.with_summary();
    TempFolder copies;
    write_bytes(copies.path() / "copy.json", archive_text(5));
    ASSERT_EQ(restore_history_copy(f.data.path(), copies.path() / "copy.json", "2024-06-01T22:00:00").outcome,
              HistoryRestored::Outcome::Restored);
    ASSERT_TRUE(summarise_archive(f.data.path(), f.summary()));
    f.mark();
    const ArchivedGames truth = f.walked();
    expect_same(f.with_summary(), truth);
    EXPECT_TRUE(f.kept());
}

// ---- The start-up check ----

// At start-up the check of a game left in its settlement looks at the archive's first entry
// and at the summary while it is the archive's, and never walks the rest: a game found is
// in the archive, and a game further in that is not found is written no second time by
// its completion.
TEST(ArchiveSummary, TheStartUpCheckTellsByTheFirstEntryOrTheSummaryAndNeverWalks) {
    const auto identity = [](const char* name, const char* created) {
        return completion_identity(archive_entry_of(game(name, 0, created)));
    };
    const std::string first = identity("Иван0", "2024-05-01");   // where a completion puts its game
    const std::string further = identity("Иван2", "2024-05-03");
    const std::string absent = identity("Иван2", "2024-05-04");
    const struct {
        const char* what;
        std::string identity;
        bool summary;  // a view made the summary of the archive before
        bool held;
    } cases[] = {
        {"the first entry, no summary", first, false, true},
        {"the first entry, with the summary", first, true, true},
        {"further in, with the summary", further, true, true},
        {"further in, no summary", further, false, false},
        {"not there, with the summary", absent, true, false},
        {"not there, no summary", absent, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Folders f;
        write_bytes(f.archive(), archive_text(4));
        if (c.summary) (void)f.with_summary();
        EXPECT_EQ(archive_holds_identity(f.data.path(), f.summary(), c.identity), c.held);
        EXPECT_EQ(fs::exists(f.summary()), c.summary) << "the archive was walked";
    }
    // A game further in that the check did not find is not archived again by its completion.
    Folders f;
    write_bytes(f.archive(), archive_text(4));
    const std::string before = read_bytes(f.archive());
    json again = game("Иван2", 20, "2024-05-03");
    ASSERT_FALSE(archive_holds_identity(f.data.path(), f.summary(), further));
    const HistoryAppend added = add_to_history(f.data.path(), again, "2024-06-01T22:00:00", f.summary());
    EXPECT_TRUE(added.ok);
    EXPECT_TRUE(added.already);
    EXPECT_EQ(read_bytes(f.archive()), before);
    // A summary that is no longer the archive's tells nothing.
    (void)f.with_summary();
    write_bytes(f.archive(), archive_text(2));  // the game removed by hand
    EXPECT_FALSE(archive_holds_identity(f.data.path(), f.summary(), further));
}

}  // namespace
}  // namespace zirk
