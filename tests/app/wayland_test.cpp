// The real program on a Wayland compositor, as on a phone shell: a headless weston of the
// test's own (in the sandbox's runtime folder), the app on QT_QPA_PLATFORM=wayland. The
// client's protocol log (WAYLAND_DEBUG) shows what the app told the compositor.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <memory>

#include "app_process.h"

namespace {

using zirk::app_test::Outcome;
using zirk::app_test::Sandbox;

const QString SOCKET = QStringLiteral("wayland-zirk-test");

// A headless weston on the sandbox's runtime folder; ended with the test.
class Compositor {
public:
    explicit Compositor(const Sandbox& sandbox) : sandbox_(sandbox) {
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (weston.isEmpty()) return;
        process_.setProcessEnvironment(sandbox.environment(/*with_platform=*/false));
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // The kiosk shell gives the window the whole output, as a phone shell does.
        process_.start(weston, {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--socket=") + SOCKET,
                                QStringLiteral("--shell=kiosk-shell.so"), QStringLiteral("--idle-time=0"),
                                QStringLiteral("--width=412"), QStringLiteral("--height=915")});
    }
    ~Compositor() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    // Whether it runs and listens on its socket.
    bool ready() {
        if (process_.state() == QProcess::NotRunning) return false;
        const QString socket = QDir(sandbox_.runtime_dir()).filePath(SOCKET);
        return zirk::app_test::eventually(
                   [&] { return QFileInfo::exists(socket) || process_.state() == QProcess::NotRunning; }, 20000) &&
               process_.state() == QProcess::Running;
    }
    QByteArray log() { return process_.readAll(); }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    const Sandbox& sandbox_;
    QProcess process_;
};

TEST(Wayland, TheFirstFramePaintsAndTheWindowCarriesTheDesktopEntrysName) {
    const Sandbox sandbox;
    Compositor compositor(sandbox);
    ASSERT_TRUE(compositor.ready()) << "weston did not start (`make deps` installs it): "
                                    << compositor.log().toStdString();

    QProcessEnvironment env = sandbox.environment(/*with_platform=*/false);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), SOCKET);
    env.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    QProcess app;
    app.setProcessEnvironment(env);
    app.setWorkingDirectory(sandbox.root());
    app.start(QStringLiteral(ZIRK_APP_BINARY), {QStringLiteral("--quit-after-first-frame")});
    ASSERT_TRUE(app.waitForStarted(10000));
    const Outcome outcome = zirk::app_test::wait_for(app, 60000);

    ASSERT_TRUE(outcome.finished) << "no first frame on Wayland within a minute";
    EXPECT_FALSE(outcome.crashed);
    EXPECT_EQ(outcome.status, 0) << outcome.err.right(4000).toStdString();
    const QByteArray& protocol = outcome.err;
    // The Wayland platform itself, not a fallback to another one.
    EXPECT_TRUE(protocol.contains("xdg_wm_base")) << "the app did not talk to the compositor";
    // Phone shells match the window to its launcher icon by this id.
    EXPECT_TRUE(protocol.contains(".set_app_id(\"" ZIRK_APP_ID "\")"))
        << "the window's application id is not the desktop entry's name " ZIRK_APP_ID;
    // A painted frame is a buffer attached to the surface and committed.
    EXPECT_TRUE(protocol.contains(".attach(wl_buffer@"));
    EXPECT_TRUE(protocol.contains(".commit()"));
    EXPECT_TRUE(compositor.running()) << "the compositor ended under the app";
}

}  // namespace
