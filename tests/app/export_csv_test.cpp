// --export-csv as a script meets it: the real program as a child process over a data folder
// of its own, with no display of any kind, writing the archive as a table for a spreadsheet.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app_process.h"
#include "storage/data_files.h"
#include "storage/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using zirk::json;
using zirk::app_test::Outcome;
using zirk::app_test::Sandbox;
using zirk::testing::read_bytes;
using zirk::testing::write_bytes;

// Goes from QString through UTF-8 text to a filesystem path, so the storage functions called in
// this process work on the same folder as the child process.
fs::path data_of(const Sandbox& sandbox) { return fs::path(sandbox.data_dir().toStdString()); }
fs::path root_of(const Sandbox& sandbox) { return fs::path(sandbox.root().toStdString()); }

// The export has to work with no platform set up at all, so each command in these tests is run
// this way.
Outcome run_bare(const Sandbox& sandbox, const QStringList& arguments) {
    return zirk::app_test::run(sandbox, arguments, /*with_platform=*/false);
}

const QString OPTION = QStringLiteral("--export-csv");

// An older settled ЗИРК game and a newer КОЛХОЗ game that kept no settlement, with a name a
// spreadsheet would split and one it would run.
void archive_two_games(const Sandbox& sandbox) {
    // The table cost of 301 does not divide evenly by two, so the expected shares are 151 and 150.
    // Иван paid all of it and ends at 100 - 151 + 301 = 250; Пётр ends at -100 - 150 + 0 = -250.
    json zirk = {{"status", "completed"},
                 {"mode", "zirk"},
                 {"created_at", "2024-05-01T20:00:00"},
                 {"completed_at", "2024-05-01T23:41:07"},
                 {"players", json::array({{{"name", "Иван"}, {"balance", 100}}, {{"name", "Пётр; мл."}, {"balance", -100}}})},
                 {"table_cost", 301},
                 {"payments", json::array({301, 0})},
                 {"settlement", json::array({{{"from", "Пётр; мл."}, {"to", "Иван"}, {"amount", 51}}})}};
    // With no table cost or payments recorded, the last three cells of these rows are expected to
    // be empty rather than 0.
    json kolhoz = {{"status", "completed"},
                   {"mode", "kolhoz"},
                   {"created_at", "2024-05-02T20:00:00"},
                   {"completed_at", "2024-05-02T21:05:44"},
                   {"players", json::array({{{"name", "=HYPERLINK(\"x\")"}, {"balance", -20}}, {{"name", "Аня"}, {"balance", 20}}})}};
    // The older game is appended first, while the expected table starts with the newer one. A
    // failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(zirk::append_history(data_of(sandbox), zirk));
    ASSERT_TRUE(zirk::append_history(data_of(sandbox), kolhoz));
}

// The exact bytes expected: a UTF-8 byte order mark, semicolons between cells and CRLF after each
// row. A name holding a semicolon or a quote is wrapped in quotes with inner quotes doubled, and a
// name starting with "=" gets an apostrophe in front so that it stays text. Times lose their
// seconds without rounding: 21:05:44 becomes 21:05.
const std::string TWO_GAMES_TABLE =
    "\xEF\xBB\xBF"
    "Дата;Режим;Игрок;Итог игры;Доля стола;Оплатил;Итог с учётом стола\r\n"
    "2024-05-02 21:05;КОЛХОЗ;\"'=HYPERLINK(\"\"x\"\")\";-20;;;\r\n"
    "2024-05-02 21:05;КОЛХОЗ;Аня;20;;;\r\n"
    "2024-05-01 23:41;ЗИРК;Иван;100;151;301;250\r\n"
    "2024-05-01 23:41;ЗИРК;\"Пётр; мл.\";-100;150;0;-250\r\n";

TEST(ExportCsv, WritesTheArchiveAsATableAndSaysWhere) {
    const Sandbox sandbox;
    archive_two_games(sandbox);
    const std::string archive = read_bytes(data_of(sandbox) / zirk::HISTORY_PATH);

    struct Case {
        QString file;      // as given (relative to the working folder, the home folder here)
        fs::path written;  // under the sandbox's root
        std::string folder_line;
    };
    // The test never makes the "tables" folder, so the command has to. The absolute path names the
    // same file as the first case, so it also tries writing over an existing table.
    const Case cases[] = {
        {QStringLiteral("games.csv"), "games.csv", "Папка: ~"},
        {QStringLiteral("tables/май.csv"), "tables/май.csv", "Папка: ~/tables"},
        {sandbox.root() + QStringLiteral("/games.csv"), "games.csv", "Папка: ~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const Outcome r = run_bare(sandbox, {OPTION, c.file});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.toStdString(), "Таблица сохранена. Игр: 2.\n" + c.folder_line + "\n");
        EXPECT_EQ(r.err.toStdString(), "");
        EXPECT_EQ(read_bytes(root_of(sandbox) / c.written), TWO_GAMES_TABLE);
    }
    EXPECT_EQ(read_bytes(data_of(sandbox) / zirk::HISTORY_PATH), archive) << "the archive is only read";
}

TEST(ExportCsv, AnEmptyArchiveOrAFailedWriteSaysSoAndEndsWithStatusOne) {
    const Sandbox sandbox;
    for (const char* archive : {"", "[]", "[1, 2]", "not json"}) {
        SCOPED_TRACE(archive);
        // For an empty text no file is written, so the command meets a missing archive instead of
        // an empty one.
        if (*archive) {
            fs::create_directories(data_of(sandbox));
            write_bytes(data_of(sandbox) / zirk::HISTORY_PATH, archive);
        }
        const Outcome empty = run_bare(sandbox, {OPTION, QStringLiteral("games.csv")});
        EXPECT_EQ(empty.status, 1);
        EXPECT_EQ(empty.err.toStdString(), "История игр пуста — сохранять нечего.\n");
        EXPECT_EQ(empty.out.toStdString(), "");
        EXPECT_FALSE(fs::exists(root_of(sandbox) / "games.csv")) << "nothing is written";
    }

    // The unreadable text left by the last pass has to go first, so that the two games start a new
    // archive.
    fs::remove(data_of(sandbox) / zirk::HISTORY_PATH);
    archive_two_games(sandbox);
    // A plain file stands where the folder would have to be, which makes the write fail without
    // touching any permissions.
    write_bytes(root_of(sandbox) / "plain", "x");
    const Outcome failed = run_bare(sandbox, {OPTION, QStringLiteral("plain/games.csv")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.toStdString(), "Не удалось сохранить таблицу.\n");
    EXPECT_EQ(failed.out.toStdString(), "");
    EXPECT_EQ(read_bytes(root_of(sandbox) / "plain"), "x");

    const Outcome help = run_bare(sandbox, {QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains("--export-csv <FILE>")) << help.out.toStdString();
    // Two export commands at once are a usage error, status 2, unlike the status 1 of a command
    // that was understood but failed.
    const Outcome together = run_bare(sandbox, {OPTION, QStringLiteral("a.csv"), QStringLiteral("--export-history"),
                                                QStringLiteral("b.json")});
    EXPECT_EQ(together.status, 2);
}

}  // namespace
