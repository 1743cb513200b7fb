// "ЭКСПОРТ В ТАБЛИЦУ" on the settings screen: the archive saved at once as a table for a
// spreadsheet into the user's documents, named for the clock's time and never over a file:
// real presses, a fake documents folder and real files.
#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "screens/support/controller_fixture.h"
#include "screens/support/kept_files_fixture.h"
#include "ui/widgets.h"

namespace zirk::testing {
namespace {

// Presses the export button and compares the result with a table written out byte by byte. Archive
// records come from finished(), go to disk before open() starts the app, and the expected bytes
// stand in TWO_GAMES. The tests cover the button's place and kind, two saves within one second,
// and the cases that end in a message instead of a file. The order matters: files first, then
// open(), then the press, then toast_and_close(), which takes the toast away before the next
// press.
const QString TABLE = QStringLiteral("ЭКСПОРТ В ТАБЛИЦУ");
const QString FOLDER_LINE = QStringLiteral("Папка: ~/Документы/ZIRK Dedora");
const QString FIRST_NAME = QStringLiteral("zirk-dedora-games-2024-05-01-120000.csv");

// The second player mirrors the first, so the balances add up to zero. The table of 500 is paid
// wholly by the second, which makes each one's share 250.
json finished(const char* mode, const std::string& completed, const std::string& first, Money balance) {
    return json{{"status", "completed"},
                {"mode", mode},
                {"created_at", "2024-04-30T20:00:00"},
                {"completed_at", completed},
                {"players", json::array({{{"name", first}, {"balance", balance}}, {{"name", "Пётр"}, {"balance", -balance}}})},
                {"table_cost", 500},
                {"payments", json::array({0, 500})},
                {"history", json::array({{{"type", "plus"}, {"text", "Иван: ПЛЮС +150 ₽"}}})},
                {"settlement", json::array()}};
}

// The last column is balance plus paid minus share: Анна -50 + 0 - 250 = -300, Пётр 50 + 500 - 250
// = 300. Rows run newest game first though the test passes the older one first. The apostrophe
// before -Анна- keeps a spreadsheet from reading a name with a leading minus as a formula.
const std::string TWO_GAMES =
    "\xEF\xBB\xBF"
    "Дата;Режим;Игрок;Итог игры;Доля стола;Оплатил;Итог с учётом стола\r\n"
    "2024-05-02 21:00;ЗИРК;'-Анна-;-50;250;0;-300\r\n"
    "2024-05-02 21:00;ЗИРК;Пётр;50;250;500;300\r\n"
    "2024-05-01 21:00;КОЛХОЗ;Иван;150;250;0;-100\r\n"
    "2024-05-01 21:00;КОЛХОЗ;Пётр;-150;250;500;100\r\n";

class SettingsGamesTable : public KeptFilesTest {};

TEST_F(SettingsGamesTable, ASecondaryButtonUnderTheRestoreThatClicks) {
    open();
    QAbstractButton* restore = button(QStringLiteral("ВОССТАНОВИТЬ ИЗ КОПИИ"));
    QAbstractButton* table = button(TABLE);
    QAbstractButton* clear = button(QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ ИГР"));
    ASSERT_NE(restore, nullptr);
    ASSERT_NE(table, nullptr);
    ASSERT_NE(clear, nullptr);
    // Positions are taken in the controller's coordinates, since y() alone is relative to each
    // button's own parent.
    const auto top_of = [this](QWidget* w) { return w->mapTo(&c(), QPoint(0, 0)).y(); };
    EXPECT_LT(top_of(restore), top_of(table));
    EXPECT_LT(top_of(table), top_of(clear));
    EXPECT_EQ(table->size(), restore->size());
    EXPECT_EQ(table->font().pixelSize(), restore->font().pixelSize());
    auto* kit = qobject_cast<ui::KitButton*>(table);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->kind(), ui::ButtonKind::Secondary);
    // Drops sounds made before the press, so the count below is the press's own.
    sound.plays.clear();
    ASSERT_TRUE(click(TABLE));
    EXPECT_EQ(sound.plays.size(), 1u) << "the press clicks";
}

TEST_F(SettingsGamesTable, SavedAtOnceIntoTheDocumentsUnderANameOfItsOwn) {
    archive({finished("kolhoz", "2024-05-01T21:00:00", "Иван", 150), finished("zirk", "2024-05-02T21:00:00", "-Анна-", -50)});
    const std::string archive_before = read_file(HISTORY_PATH).value_or("");
    open();

    ASSERT_TRUE(click(TABLE));
    EXPECT_EQ(toast_and_close(), QStringLiteral("Таблица сохранена. Игр: 2.\n") + FOLDER_LINE);
    EXPECT_EQ(kept_names(), QStringList{FIRST_NAME});
    EXPECT_EQ(bytes_of(kept(FIRST_NAME)), TWO_GAMES);
    EXPECT_EQ(c().current_view(), "settings");
    EXPECT_EQ(file_chooser.opens, 0) << "saving asked where";

    // Within the same second: a name of its own, the first table untouched.
    ASSERT_TRUE(click(TABLE));
    EXPECT_EQ(toast_and_close(), QStringLiteral("Таблица сохранена. Игр: 2.\n") + FOLDER_LINE);
    // The "-2" name stands first because '-' sorts before the '.' of the plain name.
    EXPECT_EQ(kept_names(), (QStringList{QStringLiteral("zirk-dedora-games-2024-05-01-120000-2.csv"), FIRST_NAME}));
    EXPECT_EQ(bytes_of(kept(QStringLiteral("zirk-dedora-games-2024-05-01-120000-2.csv"))), TWO_GAMES);
    EXPECT_EQ(read_file(HISTORY_PATH).value_or(""), archive_before) << "the archive is only read";
}

TEST_F(SettingsGamesTable, NothingToSaveOrNowhereToSaveItSaysSo) {
    struct Case {
        const char* what;
        const char* archive;  // nullptr: no archive file
        bool documents_blocked;
        QString message;
    };
    const Case cases[] = {
        {"no archive", nullptr, false, QStringLiteral("История игр пуста — сохранять нечего.")},
        {"an archive without a game", "[1, \"x\"]", false, QStringLiteral("История игр пуста — сохранять нечего.")},
        {"a damaged archive", "[{\"mode\":", false, QStringLiteral("История игр пуста — сохранять нечего.")},
        {"a file where the folder would be", nullptr, true, QStringLiteral("Не удалось сохранить таблицу.")},
    };
    // Inside this loop c is the case and hides the fixture's c().
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path_of(HISTORY_PATH));
        if (c.archive != nullptr) write_file(HISTORY_PATH, c.archive);
        if (c.documents_blocked) {
            // A game must be there to save, or the empty-archive message would come before the
            // folder is tried.
            archive({finished("zirk", "2024-05-02T21:00:00", "Анна", 50)});
            QDir().mkpath(folders.documents_folder);
            // A plain file takes the folder's path, so the folder cannot be made. The loop does
            // not remove it, so a case added after this one could find the path still blocked.
            QFile block(kept());
            ASSERT_TRUE(block.open(QIODevice::WriteOnly));
        }
        open();
        ASSERT_TRUE(click(TABLE));
        EXPECT_EQ(toast_and_close(), c.message);
        // Holds both when nothing is at the path and when the blocking file is.
        EXPECT_FALSE(QFileInfo(kept()).isDir()) << "a folder was made for nothing";
        destroy();
    }
}

}  // namespace
}  // namespace zirk::testing
