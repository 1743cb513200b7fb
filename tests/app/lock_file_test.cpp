// The lock on the data folder, within one process: it is held until its holder goes, then the
// next claimant gets it at once; whatever else stands where the lock file goes is set aside.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <QFileInfo>
#include <QStringList>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "single_instance.h"

namespace {

using zirk::app::SingleInstance;

// The first claimant sits in a unique_ptr so that the test can end its life midway, while the
// second object stays alive and is refused first, then served. Both belong to one process, so the
// lock has to tell holders apart by more than their process id.
TEST(DataFolderLock, HeldUntilItsHolderGoesThenTakenAtOnce) {
    QTemporaryDir data;
    auto first = std::make_unique<SingleInstance>(data.path());
    ASSERT_EQ(first->claim(), SingleInstance::Claim::Ours);
    EXPECT_EQ(first->claim(), SingleInstance::Claim::Ours) << "claiming again keeps the lock";
    SingleInstance second(data.path());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::HeldByAnother);
    EXPECT_EQ(second.lock_error(), QStringLiteral("the lock is held by another process"));
    // Destroying the holder must remove the file by itself. The second object then claims again,
    // which shows that a refused claim does not spoil it for a later try.
    first.reset();
    EXPECT_FALSE(QFile::exists(zirk::app::lock_file_path(data.path()))) << "the lock file outlived its holder";
    EXPECT_EQ(second.claim(), SingleInstance::Claim::Ours);
    QFile lock(zirk::app::lock_file_path(data.path()));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    // The first line of the lock file is the holder's process id in decimal. Text that is no
    // number would turn into 0 here and fail the comparison.
    EXPECT_EQ(lock.readLine().trimmed().toLongLong(), QCoreApplication::applicationPid());
}

// Whatever stands where the lock file goes, it is set aside unopened (a link is never
// followed, a pipe never read) and a fresh lock is taken; what it pointed to stays untouched.
TEST(DataFolderLock, AnythingButALockFileAtItsPathIsSetAsideAndAFreshLockTaken) {
    struct Case {
        const char* what;
        // Puts the obstacle at the lock's path and returns false if the system would not make it,
        // which ends the test before any claim.
        std::function<bool(const QString& data, const QString& lock)> place;
    };
    const Case cases[] = {
        {"a link to someone else's file",
         [](const QString& data, const QString& lock) {
             return QFile::link(QDir(data).filePath(QStringLiteral("someone else's file")), lock);
         }},
        {"a link to nowhere",
         [](const QString& data, const QString& lock) {
             // The link's target does not exist, so QFile::exists() would call this path free
             // although the name is taken.
             return QFile::link(QDir(data).filePath(QStringLiteral("nowhere")), lock);
         }},
        {"a folder with a file in it",
         [](const QString&, const QString& lock) {
             QFile inside(QDir(lock).filePath(QStringLiteral("inside")));
             // The order matters: the folder must exist before the file in it can be opened.
             return QDir().mkpath(lock) && inside.open(QIODevice::WriteOnly) && inside.write("x") == 1;
         }},
        {"a pipe", [](const QString&, const QString& lock) { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; }},
        {"a socket",
         [](const QString&, const QString& lock) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray path = QFile::encodeName(lock);
             // A path as long as sun_path itself is refused too, so at least one zero byte of the
             // cleared address still ends the copied name.
             if (fd < 0 || path.size() >= qsizetype(sizeof address.sun_path)) return false;
             std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
             // Binding creates the socket's file, and closing the descriptor leaves it on disk
             // with nobody listening.
             const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A new folder for each case keeps the count of files set aside at one.
        QTemporaryDir data;
        const QString target = QDir(data.path()).filePath(QStringLiteral("someone else's file"));
        {
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        const QString lock = zirk::app::lock_file_path(data.path());
        ASSERT_TRUE(k.place(data.path(), lock));

        SingleInstance copy(data.path());
        ASSERT_EQ(copy.claim(), SingleInstance::Claim::Ours) << copy.lock_error().toStdString();
        // isFile() follows links, so a link to a regular file would pass without the second check.
        EXPECT_TRUE(QFileInfo(lock).isFile() && !QFileInfo(lock).isSymLink());
        SingleInstance second(data.path());
        EXPECT_EQ(second.claim(), SingleInstance::Claim::HeldByAnother) << "the fresh lock does not hold";

        // QDir::System is needed to list pipes, sockets and broken links, which entryList()
        // otherwise leaves out.
        const QStringList aside = QDir(data.path()).entryList({QStringLiteral("zirk_dedora.lock.unusable-*")},
                                                              QDir::AllEntries | QDir::System | QDir::Hidden);
        EXPECT_EQ(aside.size(), 1) << "what stood there was not kept aside";
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep me"));
    }
}

}  // namespace
