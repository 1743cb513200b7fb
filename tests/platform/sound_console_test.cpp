// What the desktop sound output says on the console. Without a sound device it plays
// silently and says so in one line, instead of the sound system's error and one line per
// clip; a real fault (the sound module missing) still names what failed. The machine's
// sound server is kept out of reach (PULSE_SERVER points nowhere), so "no device" holds
// wherever the tests run.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/desktop.h"
#include "platform/sound_output.h"

// The clips are compiled in (as a resource outside any namespace); this takes them away.
static void remove_compiled_in_assets() { Q_CLEANUP_RESOURCE(zirk_assets); }

namespace zirk::platform {
namespace {

constexpr const char* NO_DEVICE_LINE = "ZIRK Dedora: no sound device, playing silently\n";

// Sets the environment every child of these tests runs in: no sound server, and a runtime
// folder of its own so that Qt has nothing to say about a missing one.
class QuietConsole : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        qputenv("PULSE_SERVER", "unix:/nonexistent/zirk-dedora-test-no-sound-server");
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

// Loads the output twice over and plays every clip on both players, then ends at once.
[[noreturn]] void load_and_play_everything() {
    DesktopSoundOutput output;
    output.load();
    output.load();
    for (int round = 0; round < 2; ++round) {
        for (std::size_t c = 0; c < SOUND_CLIP_COUNT; ++c) {
            output.play(SoundChannel::Ui, static_cast<SoundClip>(c), -8.0);
            output.play(SoundChannel::Action, static_cast<SoundClip>(c), -4.0);
        }
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

TEST_F(QuietConsole, NoDeviceIsSaidOnceAndEveryPlayIsSilent) {
    EXPECT_EXIT(load_and_play_everything(), ::testing::ExitedWithCode(0),
                "^ZIRK Dedora: no sound device, playing silently\n$");
}

TEST_F(QuietConsole, AClipThatCannotBeLoadedIsNamed) {
    EXPECT_EXIT(
        {
            remove_compiled_in_assets();
            load_and_play_everything();
        },
        ::testing::ExitedWithCode(0),
        "^ZIRK Dedora: cannot load the sound assets/audio/ui_click.wav\n"
        "ZIRK Dedora: cannot load the sound assets/audio/action_zirk_color.wav\n"
        "ZIRK Dedora: cannot load the sound assets/audio/action_plus.wav\n"
        "ZIRK Dedora: cannot load the sound assets/audio/action_penalty.wav\n"
        "ZIRK Dedora: cannot load the sound assets/audio/action_next.wav\n"
        "ZIRK Dedora: no sound device, playing silently\n$");
}

bool multimedia_mapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

// Qt Multimedia (and the sound system under it) come into the process only when the output
// is loaded, not when the platform services are made.
TEST_F(QuietConsole, MakingTheOutputLoadsNoSoundLibraryAndSaysNothing) {
    EXPECT_EXIT(
        {
            DesktopPlatform platform;
            const bool early = multimedia_mapped();
            platform.sound.load();
            const bool late = multimedia_mapped();
            std::fflush(nullptr);
            std::_Exit(!early && late ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^ZIRK Dedora: no sound device, playing silently\n$");
}

#ifdef ZIRK_APP_BINARY

// Runs `program` offscreen over empty folders of its own until `wanted` is on its standard
// error (or ten seconds have gone), lets it run a little longer, then ends it; gives what
// it printed there.
QByteArray app_console(const QString& program, const QByteArray& wanted) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    QProcess app;
    app.setProcessEnvironment(env);
    app.start(program, {});
    if (!app.waitForStarted(10000)) return "could not start " + program.toLocal8Bit();
    QByteArray err;
    QElapsedTimer waited;
    waited.start();
    while (!err.contains(wanted) && waited.elapsed() < 10000 && app.state() == QProcess::Running) {
        app.waitForReadyRead(100);
        err += app.readAllStandardError();
    }
    // Anything more would come at once, from the same loading.
    QElapsedTimer grace;
    grace.start();
    while (grace.elapsed() < 300 && app.state() == QProcess::Running) {
        app.waitForReadyRead(50);
        err += app.readAllStandardError();
    }
    app.kill();
    app.waitForFinished(5000);
    err += app.readAllStandardError();
    return err;
}

TEST_F(QuietConsole, TheAppWithoutASoundDeviceSaysOneLine) {
    const QByteArray err = app_console(QStringLiteral(ZIRK_APP_BINARY), NO_DEVICE_LINE);
    EXPECT_EQ(err.toStdString(), NO_DEVICE_LINE);
}

TEST_F(QuietConsole, TheAppWithoutItsSoundModuleSaysWhatFailed) {
    // A copy of the app in a folder of its own has no module beside it.
    QTemporaryDir alone;
    const QString copy = alone.filePath(QStringLiteral("zirk-dedora"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZIRK_APP_BINARY), copy));
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray err = app_console(copy, "playing silently\n");
    EXPECT_TRUE(err.startsWith("ZIRK Dedora: cannot load the sound module ")) << err.toStdString();
    EXPECT_TRUE(err.contains("zirk-dedora-sound.so")) << "names what it looked for: " << err.toStdString();
    EXPECT_TRUE(err.endsWith("playing silently\n")) << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
}

#endif

}  // namespace
}  // namespace zirk::platform
