// --export-history and --import-history as a script meets them: the real program as a
// child process over a data folder of its own, with no display of any kind.
#include <cstdint>
#include <filesystem>
#include <string>

#include <QDir>
#include <QThread>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

#include "app_process.h"
#include "single_instance.h"
#include "storage/archive_games.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "storage/temp_folder.h"
#include "support/damaged_archives.h"

namespace {

namespace fs = std::filesystem;
using zirk::json;
using zirk::app_test::Outcome;
using zirk::app_test::Sandbox;
using zirk::testing::read_bytes;
using zirk::testing::write_bytes;

// The tests prepare and inspect the archive through this path in their own process, while the
// program under test reaches the same folder as a child process.
fs::path data_of(const Sandbox& sandbox) { return fs::path(sandbox.data_dir().toStdString()); }
fs::path root_of(const Sandbox& sandbox) { return fs::path(sandbox.root().toStdString()); }
// Gives an absolute path, so a file in one sandbox can be handed to a program running in another.
// The name is read as Latin-1, so keep it to ASCII.
QString in_root(const Sandbox& sandbox, const char* name) { return sandbox.root() + QLatin1Char('/') + QLatin1String(name); }

// Without a display of any kind, not even the offscreen one.
Outcome run_bare(const Sandbox& sandbox, const QStringList& arguments) {
    return zirk::app_test::run(sandbox, arguments, /*with_platform=*/false);
}

// Only the completion time and the first player vary; created_at is the same for every game. Two
// calls with equal arguments give equal games, which the restore tests use to stand for one game
// present on two machines.
json game(const std::string& completed, const std::string& first) {
    return json{{"status", "completed"},
                {"mode", "zirk"},
                {"created_at", "2024-05-01T20:00:00"},
                {"completed_at", completed},
                {"players", json::array({{{"name", first}, {"balance", 100}}, {{"name", "Пётр"}, {"balance", -100}}})},
                {"settlement", json::array({{{"from", "Пётр"}, {"to", first}, {"amount", 100}}})}};
}

void archive_games(const Sandbox& sandbox, std::initializer_list<json> games) {
    // Elements of an initializer_list are const, so the loop takes a modifiable copy of each. The
    // ASSERT ends this helper only; the calling test goes on.
    for (json g : games) ASSERT_TRUE(zirk::append_history(data_of(sandbox), g));
}

// One exported file is followed through three restores: into an archive that shares one game with
// it, into the same archive again, and into a machine with no archive. These show in turn that
// games are merged, that repeating a restore adds nothing, and that nothing is lost on the way.
TEST(HistoryCommands, SaveACopyOnOneMachineAndRestoreItOnAnother) {
    const Sandbox desktop;
    archive_games(desktop, {game("2024-05-01T21:00:00", "Иван"), game("2024-05-02T21:00:00", "Анна")});
    const std::string archive = read_bytes(data_of(desktop) / zirk::HISTORY_PATH);

    const Outcome saved = run_bare(desktop, {QStringLiteral("--export-history"), QStringLiteral("copy.json")});
    EXPECT_EQ(saved.status, 0) << saved.err.toStdString();
    EXPECT_EQ(saved.out.toStdString(), "Копия истории сохранена. Игр: 2.\n");
    EXPECT_EQ(saved.err.toStdString(), "");
    EXPECT_EQ(read_bytes(root_of(desktop) / "copy.json"), archive) << "a relative FILE is not taken from the working folder";

    const Sandbox phone;
    // The copy holds Иван's game of 1 May and Анна's of 2 May. The phone already has the first, so
    // one game is restored and 2 + 1 = 3 are in the archive, newest first.
    archive_games(phone, {game("2024-05-03T21:00:00", "Сергей"), game("2024-05-01T21:00:00", "Иван")});
    const Outcome restored = run_bare(phone, {QStringLiteral("--import-history"), in_root(desktop, "copy.json")});
    EXPECT_EQ(restored.status, 0) << restored.err.toStdString();
    EXPECT_EQ(restored.out.toStdString(), "Восстановлено игр: 1.\n");
    const json games = zirk::load_completed_history(data_of(phone));
    // Fatal, because the lines below index the list up to 2.
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0]["completed_at"], "2024-05-03T21:00:00");
    EXPECT_EQ(games[1]["completed_at"], "2024-05-02T21:00:00");
    EXPECT_EQ(games[2]["completed_at"], "2024-05-01T21:00:00");

    // Nothing is left to add, yet this counts as success with status 0. The file is given in the
    // "=" form here, so both spellings are tried.
    const Outcome again = run_bare(phone, {QStringLiteral("--import-history=") + in_root(desktop, "copy.json")});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(again.out.toStdString(), "Все игры из копии уже есть в истории.\n");

    // Into a machine that has no archive yet the copy comes back byte for byte.
    const Sandbox fresh;
    const Outcome into_empty = run_bare(fresh, {QStringLiteral("--import-history"), in_root(desktop, "copy.json")});
    EXPECT_EQ(into_empty.status, 0) << into_empty.err.toStdString();
    EXPECT_EQ(into_empty.out.toStdString(), "Восстановлено игр: 2.\n");
    EXPECT_EQ(read_bytes(data_of(fresh) / zirk::HISTORY_PATH), archive);
}

TEST(HistoryCommands, RefusalsAndFailuresSayWhyAndEndWithStatusOne) {
    const Sandbox sandbox;
    // Run before any game is archived, so there is nothing to copy and no file may appear.
    const Outcome empty = run_bare(sandbox, {QStringLiteral("--export-history"), QStringLiteral("copy.json")});
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err.toStdString(), "История игр пуста — сохранять нечего.\n");
    EXPECT_EQ(empty.out.toStdString(), "");
    EXPECT_FALSE(fs::exists(root_of(sandbox) / "copy.json"));

    archive_games(sandbox, {game("2024-05-01T21:00:00", "Иван")});
    // "plain" is a file, so no folder of that name can be made for the copy and the write must
    // fail.
    write_bytes(root_of(sandbox) / "plain", "x");
    const Outcome failed = run_bare(sandbox, {QStringLiteral("--export-history"), in_root(sandbox, "plain/copy.json")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.toStdString(), "Не удалось сохранить копию истории.\n");

    // Valid JSON, but a single object where a copy is a list of games. The other file of the loop,
    // missing.json, is never made; both get the same answer.
    write_bytes(root_of(sandbox) / "not-a-copy.json", "{\"status\": \"completed\"}");
    const std::string before = read_bytes(data_of(sandbox) / zirk::HISTORY_PATH);
    for (const QString& file : {in_root(sandbox, "not-a-copy.json"), in_root(sandbox, "missing.json")}) {
        const Outcome refused = run_bare(sandbox, {QStringLiteral("--import-history"), file});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err.toStdString(), "Файл не является копией истории ZIRK Dedora.\n");
        EXPECT_EQ(refused.out.toStdString(), "");
    }
    EXPECT_EQ(read_bytes(data_of(sandbox) / zirk::HISTORY_PATH), before);

    // No data folder can be made: a file stands where it would be.
    const Sandbox blocked;
    fs::create_directories(data_of(blocked).parent_path());
    write_bytes(data_of(blocked), "in the way");
    // A good copy, taken from the first sandbox's archive, so the failure below can only come from
    // the blocked data folder.
    write_bytes(root_of(blocked) / "copy.json", before);
    const Outcome unwritable = run_bare(blocked, {QStringLiteral("--import-history"), QStringLiteral("copy.json")});
    EXPECT_EQ(unwritable.status, 1);
    ASSERT_FALSE(unwritable.err.isEmpty());
    // Only the last line is compared, so other messages may come before it.
    EXPECT_EQ(unwritable.err.trimmed().split('\n').constLast().toStdString(), "Не удалось восстановить историю из копии.");
    EXPECT_EQ(read_bytes(data_of(blocked)), "in the way");
}

// The restore must succeed although the archive cannot be read, and must keep the damaged bytes
// under another name instead of writing over them.
TEST(HistoryCommands, ADamagedArchiveIsSetAsideBeforeTheCopyReplacesIt) {
    const Sandbox sandbox;
    fs::create_directories(data_of(sandbox));
    write_bytes(data_of(sandbox) / zirk::HISTORY_PATH, "[{\"broken\"");
    write_bytes(root_of(sandbox) / "copy.json", zirk::to_file_text(json::array({game("2024-05-01T21:00:00", "Иван")})));
    const Outcome r = run_bare(sandbox, {QStringLiteral("--import-history"), QStringLiteral("copy.json")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(zirk::load_completed_history(data_of(sandbox)).size(), 1u);
    std::string aside;
    for (const auto& e : fs::directory_iterator(data_of(sandbox))) {
        // Only the start of the name is known in advance; rfind with position 0 tests for that
        // prefix. The full name found here goes into the message expected below.
        if (e.path().filename().string().rfind(zirk::UNREADABLE_HISTORY_PREFIX, 0) == 0) aside = e.path().filename().string();
    }
    ASSERT_FALSE(aside.empty()) << "the damaged archive was not kept aside";
    EXPECT_EQ(read_bytes(data_of(sandbox) / aside), "[{\"broken\"");
    EXPECT_EQ(r.out.toStdString(), "Восстановлено игр: 1. История игр была повреждена и сохранена отдельно: " + aside +
                                       ". Новые игры записываются в новую историю.\n");
}

// The two commands over archives damaged as a crash, a full disk, a hand or years of play
// leave them: a damaged entry hides only itself, a file that cannot be read is never taken
// for empty or set aside, only one that is no list is set aside, said so, and no file, however
// large, is read whole (a copy keeps the holes of a sparse one).
class DamagedArchiveCommands : public ::testing::TestWithParam<zirk::testing::DamagedArchive> {};

// For each damaged archive the test first saves a copy, then restores a one-game copy into the
// same folder. The expected messages come from the shared corpus helpers, and the sizes and bytes
// noted beforehand show whether anything was lost. The order matters: the copy has to be made
// before the restore changes the archive.
TEST_P(DamagedArchiveCommands, BothCommandsSayWhatTheArchiveHoldsAndLoseNothing) {
    using zirk::testing::DamagedArchive;
    const DamagedArchive& c = GetParam();
    const Sandbox sandbox;
    const fs::path archive = data_of(sandbox) / zirk::HISTORY_PATH;
    fs::create_directories(data_of(sandbox));
    c.make(archive);
    // An archive that cannot be opened cannot be measured or read by the test either, so its size
    // and bytes are not taken.
    const bool opens = c.reads != DamagedArchive::Reads::unopenable;
    const std::uintmax_t size_before = opens ? fs::file_size(archive) : 0;
    // Large archives are compared by size only, so that the test does not load them into memory.
    const std::string bytes_before = opens && !c.large ? read_bytes(archive) : std::string();
    // 256 shifted left by 20 is 268,435,456 bytes, or 256 MiB. A sparse file may be far longer
    // than that, so the length is compared with file_size() and the space really taken with this
    // limit.
    constexpr std::uintmax_t DISK_LIMIT = std::uintmax_t{256} << 20;

    const Outcome saved = run_bare(sandbox, {QStringLiteral("--export-history"), QStringLiteral("copy.json")});
    const std::string exported = zirk::testing::copy_saved_message(c);
    // The expected message decides the rest: if it starts with "Копия", a copy must exist, with
    // status 0 and the message on standard output; otherwise there must be no file, status 1 and
    // the message on standard error.
    const bool written = exported.rfind("Копия", 0) == 0;
    EXPECT_EQ(saved.status, written ? 0 : 1) << saved.err.toStdString();
    EXPECT_EQ((written ? saved.out : saved.err).trimmed().toStdString(), exported);
    const fs::path copy = root_of(sandbox) / "copy.json";
    EXPECT_EQ(fs::exists(copy), written);
    if (written) {
        EXPECT_EQ(fs::file_size(copy), size_before);
        EXPECT_LT(zirk::testing::disk_bytes(copy), DISK_LIMIT) << "the holes of the archive were written out";
        if (!c.large) {
            EXPECT_EQ(read_bytes(copy), bytes_before) << "the copy is not the archive's bytes";
        }
    }

    write_bytes(root_of(sandbox) / "new.json",
                "[\n  " + zirk::testing::damaged_archive_game("2024-05-09T20:00:00", "2024-05-09T21:00:00") + "\n]");
    const Outcome restored = run_bare(sandbox, {QStringLiteral("--import-history"), QStringLiteral("new.json")});
    // Looked up before the expected message is built, because that message may have to name the
    // file set aside.
    const std::string aside = zirk::testing::set_aside_archive(data_of(sandbox));
    const std::string told = zirk::testing::one_game_restored_message(c, aside);
    // Damage alone does not stop a restore; only an archive that cannot be opened makes it fail.
    const bool ok = opens;
    EXPECT_EQ(restored.status, ok ? 0 : 1) << restored.err.toStdString();
    EXPECT_EQ((ok ? restored.out : restored.err).trimmed().toStdString(), told);
    // Checked both ways: an archive that should be set aside must be, and one that should stay
    // must leave no such file.
    EXPECT_EQ(aside.empty(), !zirk::testing::set_aside_by_rewrite(c)) << "set aside: " << aside;
    if (!aside.empty()) {
        EXPECT_EQ(fs::file_size(data_of(sandbox) / aside), size_before) << "the damaged archive was not kept whole";
        if (!c.large) {
            EXPECT_EQ(read_bytes(data_of(sandbox) / aside), bytes_before);
        }
    }
    // The checks below load the archive, which cannot be done when it does not open.
    if (!opens) return;
    // Every entry of the archive is still there, byte for byte, after the newer game that joined.
    const zirk::ArchivedGames now = zirk::load_archived_games(data_of(sandbox));
    EXPECT_EQ(now.condition, zirk::ArchiveCondition::list);
    // Unreadable entries stay counted while the archive stays in place. Once it has been set
    // aside, the new archive holds only the restored game and the count is 0.
    EXPECT_EQ(now.unread, aside.empty() ? c.unread : 0u);
    EXPECT_LT(zirk::testing::disk_bytes(archive), DISK_LIMIT) << "the holes of the archive were written out";
    // The first two and last two bytes are left off, because the new game goes in between the
    // opening bracket and the old entries. From "[\n  A\n]", 7 bytes, substr(2, 3) keeps "  A",
    // which must still be there unchanged. The archive needs at least two bytes here, since substr
    // throws when its start lies past the end.
    if (aside.empty() && !c.large) {
        EXPECT_NE(read_bytes(archive).find(bytes_before.substr(2, bytes_before.size() - 4)), std::string::npos);
    }
}

// The case name is built from index and parameter; GoogleTest needs these names to be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Corpus, DamagedArchiveCommands, ::testing::ValuesIn(zirk::testing::damaged_archives()),
                         [](const auto& each) { return zirk::testing::hostile_case_name(each.index, each.param); });

// A copy killed at any moment of its write leaves nothing beside the place it was going to.
TEST(HistoryCommands, AnExportKilledAnyMomentLeavesNothingBehind) {
    const Sandbox sandbox;
    fs::create_directories(data_of(sandbox));
    std::string big = "[\n";
    // Each game carries 20,000 bytes of padding, so 2,000 of them make an archive of over 40 MB.
    // That gives the export enough work for a kill to have a chance of landing in the middle of
    // the write.
    const zirk::json padded = [] {
        zirk::json g = game("2024-05-01T21:00:00", "Иван");
        g["history"] = std::string(20000, 'x');
        return g;
    }();
    const std::string one = zirk::to_file_text(padded);
    for (int i = 0; i < 2000; ++i) big += (i ? ",\n" : "") + one;
    big += "\n]";
    write_bytes(data_of(sandbox) / zirk::HISTORY_PATH, big);
    // The delays spread the kill over start-up, writing and finishing. All passes share one
    // sandbox, so a copy completed in one may still be there in the next; that is why copy.json
    // itself is allowed.
    for (int delay_ms : {0, 5, 10, 20, 40, 60, 80, 120}) {
        SCOPED_TRACE(delay_ms);
        auto process = sandbox.start({QStringLiteral("--export-history"), QStringLiteral("out/copy.json")}, false);
        QThread::msleep(static_cast<unsigned long>(delay_ms));
        process->kill();
        // The folder is looked at only once the process has gone, or a file still being written
        // could be taken for one left behind.
        process->waitForFinished(5000);
        std::error_code ec;
        // A process killed early may not have made "out" yet. With the error_code overload a
        // missing folder gives an empty loop instead of an exception.
        for (const auto& e : fs::directory_iterator(root_of(sandbox) / "out", ec)) {
            EXPECT_EQ(e.path().filename().string(), "copy.json") << "a killed copy left a file behind";
        }
    }
}

TEST(HistoryCommands, TheOptionsAreListedAndMisuseIsAUsageError) {
    const Sandbox sandbox;
    const Outcome help = run_bare(sandbox, {QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains("--export-history <FILE>")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--import-history <FILE>")) << help.out.toStdString();

    // In turn: a command without its file, two commands at once, and a command together with an
    // option for starting the app.
    for (const QStringList& args : {QStringList{QStringLiteral("--export-history")},
                                    QStringList{QStringLiteral("--export-history"), QStringLiteral("a.json"),
                                                QStringLiteral("--import-history"), QStringLiteral("b.json")},
                                    QStringList{QStringLiteral("--import-history"), QStringLiteral("b.json"),
                                                QStringLiteral("--quit-after-first-frame")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Outcome misuse = run_bare(sandbox, args);
        EXPECT_EQ(misuse.status, 2);
        EXPECT_EQ(misuse.err.count('\n'), 1) << misuse.err.toStdString();
    }
    EXPECT_FALSE(fs::exists(data_of(sandbox) / zirk::HISTORY_PATH));
}

// A restore writes the archive; while the app has the data folder open it would be
// overwritten by the app's next completion, so the command waits for the app to be closed.
TEST(HistoryCommands, RestoringWhileTheAppIsOpenIsRefused) {
    const Sandbox sandbox;
    archive_games(sandbox, {game("2024-05-01T21:00:00", "Иван")});
    write_bytes(root_of(sandbox) / "copy.json", zirk::to_file_text(json::array({game("2024-05-09T21:00:00", "Анна")})));
    const std::string before = read_bytes(data_of(sandbox) / zirk::HISTORY_PATH);

    std::unique_ptr<QProcess> open_copy = sandbox.start({});
    // Waits for the lock file, the sign that the app holds the folder. The second condition ends
    // the wait early if the app exits instead, and the check after it tells the two apart.
    ASSERT_TRUE(zirk::app_test::eventually([&] {
        return QFile::exists(zirk::app::lock_file_path(sandbox.data_dir())) || open_copy->state() == QProcess::NotRunning;
    }));
    ASSERT_EQ(open_copy->state(), QProcess::Running) << open_copy->readAllStandardError().toStdString();

    const Outcome refused = run_bare(sandbox, {QStringLiteral("--import-history"), QStringLiteral("copy.json")});
    EXPECT_EQ(refused.status, zirk::app::ALREADY_OPEN_STATUS);
    EXPECT_EQ(refused.err.toStdString(), "zirk-dedora: another copy of ZIRK Dedora or a restore is using these files\n");
    EXPECT_EQ(read_bytes(data_of(sandbox) / zirk::HISTORY_PATH), before);
    // Saving a copy only reads the archive and goes ahead.
    const Outcome saved = run_bare(sandbox, {QStringLiteral("--export-history"), QStringLiteral("saved.json")});
    EXPECT_EQ(saved.status, 0) << saved.err.toStdString();

    open_copy->terminate();
    // The restore must not start before the app has ended. It is the same command as the refused
    // one, so its success shows that the open app was the only obstacle.
    zirk::app_test::wait_for(*open_copy);
    const Outcome after = run_bare(sandbox, {QStringLiteral("--import-history"), QStringLiteral("copy.json")});
    EXPECT_EQ(after.status, 0) << after.err.toStdString();
    EXPECT_EQ(after.out.toStdString(), "Восстановлено игр: 1.\n");
}

// A restore holds the data folder as the app does: a second restore meanwhile is refused in
// words that fit either, and the archive is left to the first.
TEST(HistoryCommands, ASecondRestoreWaitsForTheFirst) {
    const Sandbox sandbox;
    archive_games(sandbox, {game("2024-05-01T21:00:00", "Иван")});
    write_bytes(root_of(sandbox) / "copy.json", zirk::to_file_text(json::array({game("2024-05-09T21:00:00", "Анна")})));
    const std::string before = read_bytes(data_of(sandbox) / zirk::HISTORY_PATH);
    // The test process takes the lock itself instead of starting a real restore, whose timing
    // could not be relied on. The object has to live until the second command has ended.
    zirk::app::SingleInstance restoring(sandbox.data_dir());  // the lock as a restore running holds it
    // Without this claim the command below would meet no lock and the test would prove nothing
    // about refusals.
    ASSERT_EQ(restoring.claim(), zirk::app::SingleInstance::Claim::Ours);

    const Outcome second = run_bare(sandbox, {QStringLiteral("--import-history"), QStringLiteral("copy.json")});
    EXPECT_EQ(second.status, zirk::app::ALREADY_OPEN_STATUS);
    EXPECT_EQ(second.out, QByteArray());
    EXPECT_EQ(second.err.toStdString(), "zirk-dedora: another copy of ZIRK Dedora or a restore is using these files\n");
    EXPECT_EQ(read_bytes(data_of(sandbox) / zirk::HISTORY_PATH), before);
}

}  // namespace
