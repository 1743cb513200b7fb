// Completion killed at any moment, as real processes: a child settles games as the app
// does (the game stored in its settlement, archived, its file removed) and is killed part
// way again and again; each new child starts as the app starts. No game may be archived
// twice, none lost. With the archive's summary kept as the app keeps it, a summary that a
// kill left behind must never show what the archive does not hold.
#include <cerrno>
#include <csignal>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "storage/archive_games.h"
#include "storage/archive_summary.h"
#include "storage/data_files.h"
#include "storage/temp_folder.h"

extern char** environ;

namespace zirk {
namespace {

using testing::TempFolder;

pid_t spawn_child(const std::string& dir, int from, int to, const std::string& summary) {
    const std::string a = std::to_string(from), b = std::to_string(to);
    // In a cross build the child runs under the emulator (killing it kills the child).
    const std::string emulator = ZIRK_COMPLETION_EMULATOR;
    std::vector<char*> argv;
    if (!emulator.empty()) argv.push_back(const_cast<char*>(emulator.c_str()));
    for (const char* arg : {ZIRK_COMPLETION_CHILD, dir.c_str(), a.c_str(), b.c_str()}) argv.push_back(const_cast<char*>(arg));
    if (!summary.empty()) argv.push_back(const_cast<char*>(summary.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int wait_child(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

void expect_same(const ArchivedGames& got, const ArchivedGames& truth) {
    EXPECT_EQ(got.condition, truth.condition);
    EXPECT_EQ(got.entries, truth.entries);
    EXPECT_EQ(got.unread, truth.unread);
    EXPECT_EQ(got.games, truth.games);
}

class CompletionKilled : public ::testing::TestWithParam<bool> {};  // with the archive's summary

TEST_P(CompletionKilled, NoGameIsArchivedTwiceNorLost) {
    constexpr int GAMES = 40;
    TempFolder dir, cache;
    const bool summed_up = GetParam();
    const std::string summary = summed_up ? (cache.path() / ARCHIVE_SUMMARY_NAME).string() : std::string();
    std::mt19937 random(221);
    int killed = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = spawn_child(dir.path().string(), 0, GAMES, summary);
        ASSERT_GT(child, 0);
        ::usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 40000)(random)));
        if (::kill(child, SIGKILL) == 0) ++killed;
        wait_child(child);
        if (summed_up) {
            // What a view shows after the kill is what the archive holds (its summary made
            // again when the kill left it stale).
            SCOPED_TRACE(round);
            expect_same(load_archived_games(ArchiveSource(dir.path(), summary)), load_archived_games(dir.path()));
        }
    }
    // The last child runs to its end.
    const pid_t last = spawn_child(dir.path().string(), 0, GAMES, summary);
    ASSERT_GT(last, 0);
    const int status = wait_child(last);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(killed, 30) << "too few children were killed part way to test anything";

    const ArchivedGames archive = load_archived_games(dir.path());
    EXPECT_EQ(archive.condition, ArchiveCondition::list);
    EXPECT_EQ(archive.unread, 0u);
    std::multiset<std::string> starts;
    for (const ArchivedGame& g : archive.games) starts.insert(completion_identity(g));
    std::set<std::string> distinct(starts.begin(), starts.end());
    EXPECT_EQ(starts.size(), distinct.size()) << "a game was archived twice";
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(GAMES)) << "a game was lost";
    // Only a kill between naming a finished write and its rename, a moment, can leave a
    // temporary file; the next write there sweeps it once it is a minute old.
    for (const std::string& name : dir.names()) {
        EXPECT_TRUE(name == HISTORY_PATH || name.rfind(".zirk_dedora_", 0) == 0) << name;
    }
    if (summed_up) expect_same(load_archived_games(ArchiveSource(dir.path(), summary)), archive);
}

INSTANTIATE_TEST_SUITE_P(Summary, CompletionKilled, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "WithSummary" : "WithoutSummary"; });

}  // namespace
}  // namespace zirk
