// The program keeps the home picture's decoded copy in the user's cache folder (below
// XDG_CACHE_HOME): made by the first start, left as it is by the next, made again when it
// was spoilt; a cache folder that cannot be made does not stop the app from starting; and
// once the copies are made, a start decodes no picture at all, whatever its first view.
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "app_process.h"
#include "core/settlement.h"
#include "core/setup.h"
#include "storage/data_files.h"

namespace {

using zirk::app_test::Outcome;
using zirk::app_test::Sandbox;

ino_t inode_of(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

void expect_clean_start(const Outcome& outcome) {
    ASSERT_TRUE(outcome.finished) << "the app did not end after its first frame";
    EXPECT_FALSE(outcome.crashed);
    EXPECT_EQ(outcome.status, 0) << outcome.err.toStdString();
    EXPECT_EQ(zirk::app_test::own_lines(outcome.err), QList<QByteArray>()) << outcome.err.toStdString();
}

const char* const COPY = "cache/zirk-dedora/pictures/assets_ui_home_reference.png.pixels";

TEST(HomePictureCopy, TheFirstStartKeepsItInTheUsersCacheFolderAndTheNextLeavesIt) {
    const Sandbox sandbox;
    const QString copy = QDir(sandbox.root()).filePath(QString::fromLatin1(COPY));
    const QStringList quit = {QStringLiteral("--quit-after-first-frame")};

    expect_clean_start(zirk::app_test::run(sandbox, quit));
    ASSERT_TRUE(QFile::exists(copy)) << "no copy below XDG_CACHE_HOME";
    const qint64 size = QFileInfo(copy).size();
    EXPECT_GT(size, 412 * 915 * 4) << "the copy is not of the window's size";
    const ino_t made = inode_of(copy);

    expect_clean_start(zirk::app_test::run(sandbox, quit));
    EXPECT_EQ(inode_of(copy), made) << "the second start made the copy again instead of taking it";

    // Cut short: the next start makes it again, whole.
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(size / 3));
    file.close();
    expect_clean_start(zirk::app_test::run(sandbox, quit));
    EXPECT_NE(inode_of(copy), made);
    EXPECT_EQ(QFileInfo(copy).size(), size);
}

TEST(HomePictureCopy, ACacheFolderThatCannotBeMadeDoesNotStopTheStart) {
    const Sandbox sandbox;
    QFile blocker(QDir(sandbox.root()).filePath(QStringLiteral("cache")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        expect_clean_start(zirk::app_test::run(sandbox, {QStringLiteral("--quit-after-first-frame")}));
    }
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());
}

// Qt names every plugin folder it looks into when asked to (QT_DEBUG_PLUGINS): reading a
// picture's file, even to learn its size, looks into the image formats' folder, so a start
// that never does so read no picture file.
bool looked_for_image_formats(const Outcome& outcome) { return outcome.err.contains("plugins/imageformats"); }

Outcome start_telling_plugins(const Sandbox& sandbox, const QStringList& arguments) {
    QProcessEnvironment env = sandbox.environment();
    env.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(sandbox.root());
    process.start(QStringLiteral(ZIRK_APP_BINARY), arguments);
    process.waitForStarted(10000);
    return zirk::app_test::wait_for(process);
}

class StartFromCopies : public ::testing::TestWithParam<const char*> {};

TEST_P(StartFromCopies, ASecondStartReadsNoPictureFile) {
    const std::string view = GetParam();
    const Sandbox sandbox;
    if (view != "home") {
        zirk::GameSetup setup = zirk::GameSetup::fresh("kolhoz");
        setup.players = setup.draw_order = {"Иван", "Пётр", "Анна"};
        const zirk::Now now{1714564800.0, "12:00:00", "2024-05-01T12:00:00"};
        zirk::StartResult started = zirk::start_game(setup, "100", now, [](std::vector<std::string>&) {});
        ASSERT_TRUE(started.record.has_value()) << started.message;
        if (view == "settlement") zirk::finish_game(*started.record);
        ASSERT_TRUE(QDir().mkpath(sandbox.data_dir()));
        ASSERT_TRUE(zirk::save_state(QFile::encodeName(sandbox.data_dir()).toStdString(), *started.record));
    }
    // A phone, a tablet, and a window wider than the backdrop picture.
    for (const char* size : {"412x915", "600x960", "1920x1080"}) {
        SCOPED_TRACE(size);
        const QStringList args = {QStringLiteral("--quit-after-first-frame"), QStringLiteral("--window-size"),
                                  QString::fromLatin1(size)};
        Outcome first = start_telling_plugins(sandbox, args);
        ASSERT_TRUE(first.finished && !first.crashed && first.status == 0) << first.err.toStdString();
        EXPECT_TRUE(looked_for_image_formats(first)) << "the first start drew its pictures from nowhere";
        Outcome second = start_telling_plugins(sandbox, args);
        ASSERT_TRUE(second.finished && !second.crashed && second.status == 0) << second.err.toStdString();
        EXPECT_FALSE(looked_for_image_formats(second)) << "a start with its copies made still read a picture file";
    }
}

INSTANTIATE_TEST_SUITE_P(FirstViews, StartFromCopies, ::testing::Values("home", "game", "settlement"));

}  // namespace
