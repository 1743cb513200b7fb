// The archive's summary in the cache folder as the app keeps it: every view of the archive
// reads through it (and makes it when it is missing), a completion through the settlement
// screen and a restore keep it up to date, and the start-up check of a game left in its
// settlement trusts only a summary that is the archive's own.
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "screens/settlement_screen.h"
#include "storage/archive_games.h"
#include "storage/archive_summary.h"
#include "storage/json_text.h"
#include "support/controller_fixture.h"

namespace zirk {
namespace {

namespace fs = std::filesystem;
using testing::ControllerTest;

json game_of(const char* first, const char* created, const char* status) {
    return json{{"version", 4},
                {"mode", "zirk"},
                {"status", status},
                {"players", json::array({{{"name", first}, {"balance", 50}}, {{"name", "Боря"}, {"balance", -50}}})},
                {"ball_cost", 50},
                {"zirk_cost", 100},
                {"bank", 0},
                {"current_index", 0},
                {"direction", 1},
                {"history", json::array()},
                {"created_at", created},
                {"app_data_id", APP_DATA_ID}};
}

class ArchiveSummaryViews : public ControllerTest {
protected:
    ArchiveSummaryViews() { cache_dir = cache.path(); }

    fs::path summary() const { return fs::path(cache.path().toStdString()) / ARCHIVE_SUMMARY_NAME; }
    fs::path mark_path() const { return fs::path(cache.path().toStdString()) / "mark"; }
    void write_archive(const std::vector<json>& games) {
        json list = json::array();
        for (json g : games) {
            g["status"] = "completed";
            list.push_back(std::move(g));
        }
        write_file(HISTORY_PATH, to_file_text(list));
    }
    // A mark on the summary as it is now: kept() tells whether it is still that file.
    void mark() {
        std::error_code ec;
        fs::remove(mark_path(), ec);
        fs::create_hard_link(summary(), mark_path(), ec);
        ASSERT_FALSE(ec) << ec.message();
    }
    bool kept() const {
        std::error_code ec;
        return fs::equivalent(summary(), mark_path(), ec);
    }
    // The archive as the views now read it, which must be what a walk of it gives, read
    // from the summary there.
    void expect_summary_is_the_archives() {
        mark();
        const ArchivedGames read = load_archived_games(c().files().archive_source());
        const ArchivedGames walked = load_archived_games(c().files().folder());
        EXPECT_EQ(read.games, walked.games);
        EXPECT_EQ(read.entries, walked.entries);
        EXPECT_TRUE(kept()) << "the summary was not the archive's";
    }

    QTemporaryDir cache;
};

TEST_F(ArchiveSummaryViews, EveryViewOfTheArchiveMakesTheSummaryWhenItIsMissing) {
    write_archive({game_of("Аня", "2024-05-01T10:00:00", ""), game_of("Вика", "2024-05-02T10:00:00", "")});
    const std::pair<const char*, std::function<void(MainController&)>> views[] = {
        {"completed games", [](MainController& m) { m._show_completed_history(); }},
        {"statistics", [](MainController& m) { m._show_statistics(); }},
        {"setup", [](MainController& m) { m._show_setup(GameMode::Zirk); }},
    };
    start();
    for (const auto& [what, show] : views) {
        SCOPED_TRACE(what);
        std::error_code ec;
        fs::remove(summary(), ec);
        show(c());
        pump();  // the end of the frame waits for every view's read of the archive
        EXPECT_TRUE(fs::exists(summary()));
        c()._show_home();
        pump();
    }
    expect_summary_is_the_archives();
}

TEST_F(ArchiveSummaryViews, ACompletionAndARestoreKeepTheSummaryUpToDate) {
    write_archive({game_of("Вика", "2024-04-01T10:00:00", "")});
    ASSERT_TRUE(summarise_archive(fs::path(data_dir().toStdString()), summary()));
    write_state(game_of("Аня", "2024-05-01T10:00:00", "settlement"));
    start();
    ASSERT_EQ(c().current_view(), "settlement");
    mark();
    ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
    ASSERT_TRUE(click(QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ")));
    for (int i = 0; i < 3000 && c().settlement_screen().saving(); ++i) QTest::qWait(2);
    pump();
    ASSERT_EQ(c().current_view(), "home");
    EXPECT_FALSE(kept()) << "the completion left the summary of the archive before it";
    expect_summary_is_the_archives();
    EXPECT_EQ(load_archived_games(c().files().archive_source()).entries, 2u);

    QTemporaryDir copies;
    const QString copy = QDir(copies.path()).filePath(QStringLiteral("copy.json"));
    {
        QFile out(copy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(to_file_text(json::array(
            {game_of("Гена", "2024-03-01T10:00:00", "completed"), game_of("Дима", "2024-03-02T10:00:00", "completed")}))));
    }
    ASSERT_EQ(c().files().restore_history_copy(copy).outcome, HistoryRestored::Outcome::Restored);
    EXPECT_FALSE(kept()) << "the restore left the summary of the archive before it";
    expect_summary_is_the_archives();
    EXPECT_EQ(load_archived_games(c().files().archive_source()).entries, 4u);
}

// The summary made while the archive was one thing must not decide for the archive as it is
// now: a game put in by hand is found, a game taken out by hand is settled again.
TEST_F(ArchiveSummaryViews, TheStartUpCheckTrustsOnlyTheArchivesOwnSummary) {
    const json settled = game_of("Аня", "2024-05-01T10:00:00", "settlement");
    const json other = game_of("Вика", "2024-04-01T10:00:00", "");
    const struct {
        const char* what;
        std::vector<json> summed_up;
        std::vector<json> now;  // none: the archive is left as it was summed up
        const char* view;
    } cases[] = {
        {"the game put into the archive by hand", {other}, {settled, other}, "home"},
        {"the game taken out of the archive by hand", {settled, other}, {other}, "settlement"},
        {"the archive as it was summed up, holding the game", {settled, other}, {}, "home"},
        {"the archive as it was summed up, without the game", {other}, {}, "settlement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_archive(c.summed_up);
        ASSERT_TRUE(summarise_archive(fs::path(data_dir().toStdString()), summary()));
        if (!c.now.empty()) write_archive(c.now);
        write_state(settled);
        start();
        EXPECT_EQ(this->c().current_view(), c.view);
        EXPECT_EQ(file_exists(SAVE_PATH), std::string(c.view) == "settlement");
        destroy();
    }
}

}  // namespace
}  // namespace zirk
