// Runs the real zirk-dedora program as a child process over a data folder of its own.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

namespace zirk::app_test {

// A home of its own for the children: data, configuration and runtime folders in a temporary
// folder, the offscreen platform, and no display.
class Sandbox {
public:
    Sandbox() {
        QDir(root_.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(runtime_dir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The offscreen screen of a phone, tall enough for the whole first window (the
        // platform's own screen is shorter than it).
        QFile screen(screen_config());
        if (screen.open(QIODevice::WriteOnly)) {
            screen.write(R"({"screens": [{"name": "phone", "x": 0, "y": 0, "width": 1080, "height": 2340,)"
                         R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        }
    }
    QString root() const { return root_.path(); }
    QString runtime_dir() const { return root_.filePath(QStringLiteral("run")); }
    // Where the app keeps its files: the per-user data folder of "zirk-dedora".
    QString data_dir() const { return root_.filePath(QStringLiteral("data/zirk-dedora")); }
    QString screen_config() const { return root_.filePath(QStringLiteral("screen.json")); }

    // `with_platform` false: no display of any kind (not even the offscreen one).
    QProcessEnvironment environment(bool with_platform = true) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("HOME"), root());
        env.insert(QStringLiteral("XDG_DATA_HOME"), root_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root_.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_dir());
        if (with_platform) env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen_config());
        return env;
    }

    std::unique_ptr<QProcess> start(const QStringList& arguments, bool with_platform = true) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment(with_platform));
        process->setWorkingDirectory(root());
        process->start(QStringLiteral(ZIRK_APP_BINARY), arguments);
        process->waitForStarted(10000);
        return process;
    }

private:
    QTemporaryDir root_;
};

// What a finished child left.
struct Outcome {
    bool finished = false;
    bool crashed = false;
    int status = -1;
    QByteArray out, err;
};

// Waits for the child while this process goes on answering its own events (a server in the
// test may have to answer the child).
inline Outcome wait_for(QProcess& process, int timeout_ms = 20000) {
    const QDeadlineTimer deadline(timeout_ms);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        process.waitForFinished(10);
    }
    Outcome outcome;
    outcome.finished = process.state() == QProcess::NotRunning;
    if (!outcome.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    outcome.status = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

inline Outcome run(const Sandbox& sandbox, const QStringList& arguments, bool with_platform = true) {
    std::unique_ptr<QProcess> process = sandbox.start(arguments, with_platform);
    return wait_for(*process);
}

// Polls `done` (answering events meanwhile) until it holds or the time is up.
inline bool eventually(const std::function<bool()>& done, int timeout_ms = 20000) {
    const QDeadlineTimer deadline(timeout_ms);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

// The lines of a child's output that are not Qt Multimedia's complaints about a machine without
// sound (the test machines have none).
inline QList<QByteArray> own_lines(const QByteArray& text) {
    QList<QByteArray> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith("No audio device detected") || line.startsWith("PulseAudioService:"))
            continue;
        lines << line;
    }
    return lines;
}

}  // namespace zirk::app_test
