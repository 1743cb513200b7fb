// Every use of the archive in the app over archives damaged as a crash, a full disk, a hand
// or years of play leave them (tests/support/damaged_archives.h), through the real
// controller and real files: the completed-games screen, a copy saved and a copy restored
// from the settings, and a completion through the settlement screen. Each says what the
// archive holds, none loses an entry, and only a file that is no list is set aside, said so.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "screens/settlement_screen.h"
#include "screens/support/controller_fixture.h"
#include "storage/archive_games.h"
#include "support/damaged_archives.h"

namespace zirk::testing {
namespace {

namespace fs = std::filesystem;
using Reads = DamagedArchive::Reads;

// A saved game already in the "settlement" status, so that a start over it opens the settlement
// screen. The two balances, 100 and -100, cancel out, which leaves one debt to settle.
json settled_game() {
    return json{{"version", 4},
                {"mode", "zirk"},
                {"status", "settlement"},
                {"players", json::array({{{"name", "Аня"}, {"balance", 100}}, {{"name", "Боря"}, {"balance", -100}}})},
                {"ball_cost", 50},
                {"zirk_cost", 100},
                {"bank", 0},
                {"current_index", 0},
                {"direction", 1},
                {"history", json::array()},
                {"created_at", "2024-05-09T20:00:00"}};
}

// Runs each test once per damaged archive. A test calls make_archive() before start(), lets the
// app rewrite the archive, then passes the name from aside_kept_whole() to
// expect_entries_after_one_more(), since what must remain depends on whether the old file was set
// aside.
class DamagedArchiveInTheApp : public ControllerTest, public ::testing::WithParamInterface<DamagedArchive> {
protected:
    fs::path data() const { return fs::path(data_dir().toStdString()); }
    fs::path archive() const { return data() / HISTORY_PATH; }

    // Puts the case's archive in place afresh, with nothing set aside beside it.
    void make_archive() {
        std::error_code ec;
        // With an error code the iterator of a folder that cannot be opened equals the end, so the
        // loop is skipped instead of throwing.
        for (const auto& e : fs::directory_iterator(data(), ec)) {
            // rfind from position 0 can match only at the start, so this is a prefix test: the
            // archive goes together with every file whose name begins with its name, and the rest
            // of the folder stays.
            if (e.path().filename().string().rfind(HISTORY_PATH, 0) == 0) fs::remove(e.path(), ec);
        }
        GetParam().make(archive());
        // Taken before the app starts, as the size a file set aside must still have. This overload
        // of file_size throws on failure, so an unopenable case records 0 instead of asking.
        size_before = GetParam().reads == Reads::unopenable ? 0 : fs::file_size(archive());
    }
    // The archive's damaged file set aside by the last rewrite, kept whole; "" when none.
    std::string aside_kept_whole() {
        const std::string aside = set_aside_archive(data());
        if (!aside.empty()) {
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
            // returning a string cannot do.
            EXPECT_EQ(fs::file_size(data() / aside), size_before) << "the damaged archive was not kept whole";
        }
        return aside;
    }
    // What the reader finds in the archive now.
    void expect_entries_after_one_more(const std::string& aside) {
        if (GetParam().reads == Reads::unopenable) return;
        const ArchivedGames now = load_archived_games(data());
        EXPECT_EQ(now.condition, ArchiveCondition::list);
        // With nothing set aside the unreadable entries must still be in the archive, so a case
        // with 2 of them still counts 2. After a set-aside the archive is a new file and counts 0.
        EXPECT_EQ(now.unread, aside.empty() ? GetParam().unread : 0u) << "an entry that could not be read was lost";
        // The limit is 256 MiB (256 << 20 = 268435456 bytes).
        EXPECT_LT(disk_bytes(archive()), std::uintmax_t{256} << 20) << "the holes of the archive were written out";
    }

    std::uintmax_t size_before = 0;
    QTemporaryDir outside;
};

TEST_P(DamagedArchiveInTheApp, EveryViewAndCopySaysWhatTheArchiveHolds) {
    const DamagedArchive& k = GetParam();
    make_archive();
    start(412, 915);
    c()._show_completed_history();
    pump();
    // Each label is compared with the case in both directions, so a message shown for the wrong
    // kind of damage fails as well as a missing one.
    EXPECT_EQ(label(QString::fromUtf8(HISTORY_UNREADABLE_MESSAGE)) != nullptr, k.reads == Reads::unopenable);
    EXPECT_EQ(label(QStringLiteral("Сохранённых игр пока нет")) != nullptr, k.reads == Reads::not_a_list);
    const QString unread = QStringLiteral("Не удалось прочитать игр: %1. Они сохранены в файле без изменений.").arg(k.unread);
    EXPECT_EQ(label(unread) != nullptr, k.unread > 0);
    QWidget* list = by_name(QStringLiteral("HistoryList"));
    EXPECT_EQ(list != nullptr && list->property("built_panels").toInt() > 0, k.games > 0) << "the games are not shown";

    c()._show_settings();
    pump();
    ASSERT_TRUE(click(QStringLiteral("СОХРАНИТЬ КОПИЮ ИСТОРИИ")));
    const std::string saved = copy_saved_message(k);
    // Only a message that begins with "Копия" reports a written copy, and only then does the toast
    // carry a second line with the folder.
    const bool written = saved.rfind("Копия", 0) == 0;
    EXPECT_EQ(toast_and_close().toStdString(), written ? saved + "\nПапка: ~/Документы/ZIRK Dedora" : saved);

    const QString copy = QDir(outside.path()).filePath(QStringLiteral("new.json"));
    write_bytes(fs::path(copy.toStdString()), "[\n  " + damaged_archive_game("2024-05-08T20:00:00", "2024-05-08T21:00:00") + "\n]");
    // The answer has to be in place before the clicks below open the chooser.
    file_chooser.open_answer = copy;
    ASSERT_TRUE(click(QStringLiteral("ВОССТАНОВИТЬ ИЗ КОПИИ")));
    ASSERT_TRUE(click(QStringLiteral("ДРУГОЙ ФАЙЛ…")));
    // Looked up before the toast is checked, because the expected message depends on the name of
    // the file set aside.
    const std::string aside = aside_kept_whole();
    EXPECT_EQ(aside.empty(), !set_aside_by_rewrite(k));
    EXPECT_EQ(toast_and_close().toStdString(), one_game_restored_message(k, aside));
    expect_entries_after_one_more(aside);
}

TEST_P(DamagedArchiveInTheApp, ACompletionKeepsEveryEntryOrTheGame) {
    const DamagedArchive& k = GetParam();
    make_archive();
    // Written before start(), which picks the opening view from the saved state.
    write_state(settled_game());
    start(412, 915);
    ASSERT_EQ(c().current_view(), "settlement");
    ASSERT_TRUE(click(QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН")));
    ASSERT_TRUE(click(QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ")));
    // The wait runs the event loop in 2 ms slices, so the end of the save can be delivered, and
    // gives up after 60 seconds rather than hang.
    QElapsedTimer waited;
    waited.start();
    while (c().settlement_screen().saving() && waited.elapsed() < 60000) QTest::qWait(2);
    ASSERT_FALSE(c().settlement_screen().saving()) << "the archive write never ended";
    pump();

    DialogOverlay* notice = top_dialog();
    ASSERT_NE(notice, nullptr);
    // When the archive cannot be opened the completion must fail as a whole: the unfinished game
    // keeps its save file, and the checks of a completed game below do not apply.
    if (k.reads == Reads::unopenable) {
        EXPECT_EQ(dialog_message(notice), "Не удалось сохранить игру в истории. Игра осталась незавершённой.");
        EXPECT_TRUE(file_exists(SAVE_PATH)) << "the game was lost";
        EXPECT_TRUE(set_aside_archive(data()).empty()) << "a file that cannot be read was set aside";
        return;
    }
    const std::string aside = aside_kept_whole();
    EXPECT_EQ(aside.empty(), !set_aside_by_rewrite(k));
    EXPECT_EQ(dialog_title(notice), "ИГРА СОХРАНЕНА");
    std::string told = "Результат и итоговые переводы сохранены в истории игр.";
    if (!aside.empty()) told += " " + set_aside_message(aside);
    EXPECT_EQ(dialog_message(notice).toStdString(), told);
    // The save file may go only once the game is in the archive, which the next check reads back.
    EXPECT_FALSE(file_exists(SAVE_PATH));
    expect_entries_after_one_more(aside);
}

INSTANTIATE_TEST_SUITE_P(Corpus, DamagedArchiveInTheApp, ::testing::ValuesIn(damaged_archives()),
                         [](const auto& each) { return hostile_case_name(each.index, each.param); });

}  // namespace
}  // namespace zirk::testing
