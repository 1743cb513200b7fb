// The lock on the data folder, within one process: it is held until its holder goes, then the
// next claimant gets it at once; a link placed where the lock file goes is never followed.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include "single_instance.h"

namespace {

using zirk::app::SingleInstance;

TEST(DataFolderLock, HeldUntilItsHolderGoesThenTakenAtOnce) {
    QTemporaryDir data;
    auto first = std::make_unique<SingleInstance>(data.path());
    ASSERT_EQ(first->claim(), SingleInstance::Claim::Ours);
    EXPECT_EQ(first->claim(), SingleInstance::Claim::Ours) << "claiming again keeps the lock";
    SingleInstance second(data.path());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::HeldByAnother);
    EXPECT_EQ(second.lock_error(), QStringLiteral("the lock is held by another process"));
    first.reset();
    EXPECT_FALSE(QFile::exists(zirk::app::lock_file_path(data.path()))) << "the lock file outlived its holder";
    EXPECT_EQ(second.claim(), SingleInstance::Claim::Ours);
    QFile lock(zirk::app::lock_file_path(data.path()));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
}

TEST(DataFolderLock, ALinkInPlaceOfTheLockFileIsNotFollowed) {
    QTemporaryDir data;
    const QString target = QDir(data.path()).filePath(QStringLiteral("someone else's file"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    ASSERT_TRUE(QFile::link(target, zirk::app::lock_file_path(data.path())));
    SingleInstance copy(data.path());
    EXPECT_EQ(copy.claim(), SingleInstance::Claim::Unavailable);
    EXPECT_FALSE(copy.lock_error().isEmpty());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

}  // namespace
