// The program keeps the home picture's decoded copy in the user's cache folder (below
// XDG_CACHE_HOME): made by the first start, left as it is by the next, made again when it
// was spoilt; and a cache folder that cannot be made does not stop the app from starting.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "app_process.h"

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

}  // namespace
