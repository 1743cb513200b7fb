// One copy of the app at a time on one data folder, tried with real processes: a second copy
// leaves the first one alone and ends; a lock left by a copy that died does not lock the user out.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMap>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <initializer_list>
#include <memory>
#include <string>

#include "app_process.h"
#include "single_instance.h"
#include "support/small_disk.h"

namespace {

using zirk::app_test::Outcome;
using zirk::app_test::Sandbox;

QString lock_path(const Sandbox& sandbox) { return zirk::app::lock_file_path(sandbox.data_dir()); }

// The process id written in a lock file (its first line), or 0.
qint64 lock_owner(const Sandbox& sandbox) {
    const QFileInfo there(lock_path(sandbox));
    if (!there.isFile() || there.isSymLink()) return 0;  // never blocks on a pipe standing there
    QFile f(lock_path(sandbox));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readLine().trimmed().toLongLong();
}

// This test process reads server_name() as the children do: from XDG_RUNTIME_DIR.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_runtime_ = qgetenv("XDG_RUNTIME_DIR");
        had_runtime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", sandbox.runtime_dir().toLocal8Bit());
    }
    void TearDown() override {
        if (had_runtime_)
            qputenv("XDG_RUNTIME_DIR", saved_runtime_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    // Starts a copy that stays open, and waits until it answers later copies.
    std::unique_ptr<QProcess> start_open_copy() {
        std::unique_ptr<QProcess> copy = sandbox.start({});
        const qint64 pid = copy->processId();
        EXPECT_TRUE(zirk::app_test::eventually([&] {
            return copy->state() == QProcess::NotRunning ||
                   (lock_owner(sandbox) == pid && ask_to_raise() == "ok\n");
        })) << "the copy did not come up: "
            << copy->readAllStandardError().toStdString();
        EXPECT_EQ(copy->state(), QProcess::Running);
        return copy;
    }

    // Asks whoever listens on the data folder's socket to come to the front; its answer. Waits
    // without blocking, since the listener may live in this very process.
    QByteArray ask_to_raise() {
        QLocalSocket socket;
        socket.connectToServer(zirk::app::server_name(sandbox.data_dir()));
        if (!zirk::app_test::eventually([&] { return socket.state() != QLocalSocket::ConnectingState; }, 5000) ||
            socket.state() != QLocalSocket::ConnectedState)
            return "no connection";
        socket.write("raise\n");
        QByteArray answer;
        zirk::app_test::eventually(
            [&] {
                answer += socket.readAll();
                return answer.contains('\n') || socket.state() == QLocalSocket::UnconnectedState;
            },
            5000);
        return answer + socket.readAll();
    }

    Sandbox sandbox;

private:
    QByteArray saved_runtime_;
    bool had_runtime_ = false;
};

void expect_already_open(const Outcome& outcome, const char* line) {
    ASSERT_TRUE(outcome.finished) << "the second copy did not end";
    EXPECT_FALSE(outcome.crashed);
    EXPECT_EQ(outcome.status, zirk::app::ALREADY_OPEN_STATUS);
    EXPECT_EQ(outcome.out, QByteArray());
    EXPECT_EQ(outcome.err, QByteArray(line)) << "the second copy must say, in one line, that the app is already open";
}

TEST_F(SingleInstanceTest, SecondCopyEndsAndTheFirstGoesOnUndisturbed) {
    std::unique_ptr<QProcess> first = start_open_copy();
    // Something of the user's in the data folder that the second copy must not touch.
    const QString keep = QDir(sandbox.data_dir()).filePath(QStringLiteral("zirk_dedora_settings.json"));
    {
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\n  \"ui_sounds\": false\n}\n");
    }
    const QByteArray lock_before = [&] {
        QFile f(lock_path(sandbox));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        expect_already_open(zirk::app_test::run(sandbox, {}),
                            "zirk-dedora: ZIRK Dedora is already open; its window was asked to come to the front.\n");
    }
    // With the start-up check as well: it starts as usual, so it too finds the first copy.
    expect_already_open(zirk::app_test::run(sandbox, {QStringLiteral("--quit-after-first-frame")}),
                        "zirk-dedora: ZIRK Dedora is already open; its window was asked to come to the front.\n");

    EXPECT_EQ(first->state(), QProcess::Running) << "the first copy ended";
    QFile lock(lock_path(sandbox));
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly)) << "a later copy took the first copy's lock away";
    EXPECT_EQ(lock.readAll(), lock_before);
    QFile kept(keep);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\n  \"ui_sounds\": false\n}\n"));
    EXPECT_EQ(ask_to_raise(), QByteArray("ok\n")) << "the first copy no longer answers";

    first->kill();
    first->waitForFinished(5000);
}

TEST_F(SingleInstanceTest, TheOpenCopyIsAskedToComeToTheFront) {
    ASSERT_TRUE(QDir().mkpath(sandbox.data_dir()));
    zirk::app::SingleInstance open_copy(sandbox.data_dir());
    ASSERT_EQ(open_copy.claim(), zirk::app::SingleInstance::Claim::Ours);
    ASSERT_TRUE(open_copy.listen());
    QSignalSpy raised(&open_copy, &zirk::app::SingleInstance::raise_requested);

    expect_already_open(zirk::app_test::run(sandbox, {}),
                        "zirk-dedora: ZIRK Dedora is already open; its window was asked to come to the front.\n");
    EXPECT_EQ(raised.count(), 1);
}

TEST_F(SingleInstanceTest, ACopyOpenForHoursStillHoldsTheLock) {
    ASSERT_TRUE(QDir().mkpath(sandbox.data_dir()));
    zirk::app::SingleInstance open_copy(sandbox.data_dir());
    ASSERT_EQ(open_copy.claim(), zirk::app::SingleInstance::Claim::Ours);
    ASSERT_TRUE(open_copy.listen());
    QFile lock(lock_path(sandbox));
    ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
    ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-5 * 3600), QFileDevice::FileModificationTime));
    lock.close();
    expect_already_open(zirk::app_test::run(sandbox, {}),
                        "zirk-dedora: ZIRK Dedora is already open; its window was asked to come to the front.\n");
}

TEST_F(SingleInstanceTest, NoClaimOfRaisingWhenTheOpenCopyCannotBeReached) {
    ASSERT_TRUE(QDir().mkpath(sandbox.data_dir()));
    zirk::app::SingleInstance open_copy(sandbox.data_dir());
    ASSERT_EQ(open_copy.claim(), zirk::app::SingleInstance::Claim::Ours);  // holds the lock, listens nowhere
    expect_already_open(zirk::app_test::run(sandbox, {}), "zirk-dedora: ZIRK Dedora is already open.\n");
}

TEST_F(SingleInstanceTest, OnlyTheRaiseRequestIsActedOn) {
    ASSERT_TRUE(QDir().mkpath(sandbox.data_dir()));
    zirk::app::SingleInstance open_copy(sandbox.data_dir());
    ASSERT_EQ(open_copy.claim(), zirk::app::SingleInstance::Claim::Ours);
    ASSERT_TRUE(open_copy.listen());
    QSignalSpy raised(&open_copy, &zirk::app::SingleInstance::raise_requested);

    for (const QByteArray& junk : {QByteArray("quit\n"), QByteArray("raise"), QByteArray(4096, 'r'),
                                   QByteArray("raise raise\n")}) {
        SCOPED_TRACE(junk.left(20).toStdString());
        QLocalSocket socket;
        socket.connectToServer(zirk::app::server_name(sandbox.data_dir()));
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(junk);
        socket.waitForBytesWritten(5000);
        // The open copy hangs up (or, for a request cut short, lets it wait) without acting.
        zirk::app_test::eventually([&] { return socket.state() == QLocalSocket::UnconnectedState; }, 3000);
        EXPECT_EQ(socket.readAll(), QByteArray());
        EXPECT_EQ(raised.count(), 0);
    }
    EXPECT_EQ(ask_to_raise(), QByteArray("ok\n"));
    EXPECT_EQ(raised.count(), 1);
}

TEST_F(SingleInstanceTest, ALockLeftByAKilledCopyIsTakenOver) {
    std::unique_ptr<QProcess> killed = start_open_copy();
    ::kill(pid_t(killed->processId()), SIGKILL);
    ASSERT_TRUE(killed->waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(lock_path(sandbox))) << "the killed copy's lock should still be on disk";
    ASSERT_TRUE(QFile::exists(zirk::app::server_name(sandbox.data_dir())));

    // The start-up check runs to its first frame and ends with 0 over the stale lock.
    const Outcome check = zirk::app_test::run(sandbox, {QStringLiteral("--quit-after-first-frame")});
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.status, 0) << check.err.toStdString();
    EXPECT_FALSE(QFile::exists(lock_path(sandbox)));

    // A copy that stays open takes the lock and the socket over, and answers later copies.
    std::unique_ptr<QProcess> killed_again = start_open_copy();
    ::kill(pid_t(killed_again->processId()), SIGKILL);
    ASSERT_TRUE(killed_again->waitForFinished(5000));
    std::unique_ptr<QProcess> next = sandbox.start({});
    ASSERT_TRUE(zirk::app_test::eventually([&] { return lock_owner(sandbox) == next->processId(); }))
        << next->readAllStandardError().toStdString();
    EXPECT_TRUE(zirk::app_test::eventually([&] { return ask_to_raise() == "ok\n"; }, 5000));
    expect_already_open(zirk::app_test::run(sandbox, {}),
                        "zirk-dedora: ZIRK Dedora is already open; its window was asked to come to the front.\n");
    EXPECT_EQ(next->state(), QProcess::Running);
    next->kill();
    next->waitForFinished(5000);
}

TEST_F(SingleInstanceTest, ALockNamingAProcessThatIsGoneIsTakenOver) {
    // A lock file as a copy writes it, from a process that has ended since (a power cut, say).
    QProcess gone;
    gone.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(gone.waitForStarted(5000));
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished(5000));
    ASSERT_TRUE(QDir().mkpath(sandbox.data_dir()));
    {
        QFile f(lock_path(sandbox));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::number(pid) + "\nzirk-dedora\n\n");
    }
    const Outcome check = zirk::app_test::run(sandbox, {QStringLiteral("--quit-after-first-frame")});
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.status, 0) << check.err.toStdString();
}

// Whatever stands where the lock file goes (a folder, a pipe, a link), two copies never run on
// one data folder: the first sets it aside and takes a fresh lock, the second finds it held.
TEST_F(SingleInstanceTest, WhateverStandsAtTheLockPathTwoCopiesNeverRun) {
    struct Case {
        const char* what;
        std::function<bool(const QString& lock)> place;
    };
    const Case cases[] = {
        {"a folder", [](const QString& lock) { return QDir().mkpath(lock); }},
        {"a pipe", [](const QString& lock) { return ::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0; }},
        {"a link to a folder", [](const QString& lock) { return QFile::link(QDir::tempPath(), lock); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(QDir(sandbox.data_dir()).removeRecursively());  // the case before left its files
        ASSERT_TRUE(QDir().mkpath(sandbox.data_dir()));
        ASSERT_TRUE(k.place(lock_path(sandbox)));

        std::unique_ptr<QProcess> first = start_open_copy();
        EXPECT_TRUE(QFileInfo(lock_path(sandbox)).isFile() && !QFileInfo(lock_path(sandbox)).isSymLink());
        EXPECT_EQ(QDir(sandbox.data_dir())
                      .entryList({QStringLiteral("zirk_dedora.lock.unusable-*")}, QDir::AllEntries | QDir::System)
                      .size(),
                  1);
        expect_already_open(zirk::app_test::run(sandbox, {}),
                            "zirk-dedora: ZIRK Dedora is already open; its window was asked to come to the front.\n");
        EXPECT_EQ(first->state(), QProcess::Running) << "the first copy ended";
        first->kill();
        first->waitForFinished(5000);
    }
}

// The names and bytes of everything in a folder.
QMap<QString, QByteArray> contents(const QString& folder) {
    QMap<QString, QByteArray> out;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(entry.filePath());
        out.insert(entry.fileName(), entry.isFile() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<not a file>"));
    }
    return out;
}

// What stands at the lock's path cannot be set aside (a folder something is mounted on): the
// copy says so in one line, ends with status 3 and leaves every file as it was; so does a restore.
TEST_F(SingleInstanceTest, ACopyThatCannotLockTheFolderTouchesNothing) {
    ASSERT_TRUE(QDir().mkpath(lock_path(sandbox)));
    zirk::testing::OverMount mounted(std::filesystem::path(QFile::encodeName(lock_path(sandbox)).toStdString()), 4096);
    if (!mounted.available()) GTEST_SKIP() << "this system lets no test mount a folder";
    {
        QFile state(QDir(sandbox.data_dir()).filePath(QStringLiteral("zirk_dedora_state.json")));
        ASSERT_TRUE(state.open(QIODevice::WriteOnly));
        state.write("{\n  \"status\": \"running\"\n}\n");
        QFile copy(QDir(sandbox.root()).filePath(QStringLiteral("copy.json")));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("[]\n");
    }
    const QMap<QString, QByteArray> before = contents(sandbox.data_dir());
    const QByteArray line = QByteArray(zirk::app::DATA_FOLDER_LOCKED_OUT_MESSAGE) + "\n";

    const Outcome window = zirk::app_test::run(sandbox, {QStringLiteral("--quit-after-first-frame")});
    ASSERT_TRUE(window.finished);
    EXPECT_FALSE(window.crashed);
    EXPECT_EQ(window.status, zirk::app::ALREADY_OPEN_STATUS);
    EXPECT_EQ(zirk::app_test::own_lines(window.err), QList<QByteArray>{line.chopped(1)});
    EXPECT_EQ(contents(sandbox.data_dir()), before);

    const Outcome restore = zirk::app_test::run(sandbox, {QStringLiteral("--import-history"), QStringLiteral("copy.json")}, false);
    ASSERT_TRUE(restore.finished);
    EXPECT_EQ(restore.status, zirk::app::ALREADY_OPEN_STATUS);
    EXPECT_EQ(restore.err, line);
    EXPECT_EQ(restore.out, QByteArray());
    EXPECT_EQ(contents(sandbox.data_dir()), before);
}

// A data folder that cannot be made (a file stands in its place): the copy says so and plays on.
TEST_F(SingleInstanceTest, AFolderThatCannotBeWrittenIsToldAndTheCopyRuns) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(sandbox.data_dir()).path()));
    {
        QFile in_the_way(sandbox.data_dir());
        ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
        in_the_way.write("a file, not a folder");
    }
    const Outcome check = zirk::app_test::run(sandbox, {QStringLiteral("--quit-after-first-frame")});
    ASSERT_TRUE(check.finished);
    EXPECT_EQ(check.status, 0) << check.err.toStdString();
    EXPECT_EQ(zirk::app_test::own_lines(check.err),
              QList<QByteArray>{"zirk-dedora: cannot write to the data folder " + QFile::encodeName(sandbox.data_dir()) +
                                "; games will not be kept."});
}

}  // namespace
