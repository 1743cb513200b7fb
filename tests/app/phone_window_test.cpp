// The window asks for nothing a phone shell cannot give: a shell hands it the whole screen,
// 360 logical pixels wide on the smallest phones the app's AppStream data admits, and the
// window takes that size, whichever way the phone is held.
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>

#include "platform/fakes.h"
#include "shell/main_controller.h"

namespace {

TEST(PhoneWindow, TakesTheSmallestPhoneScreenEitherWayRound) {
    QTemporaryDir dir;
    zirk::platform::FakePlatform platform;
    zirk::MainController window(zirk::services_of(platform, dir.path()));
    window.resize(412, 915);
    window.show();
    window.start();
    EXPECT_EQ(window.windowFlags() & (Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint | Qt::MSWindowsFixedSizeDialogHint),
              Qt::WindowFlags());
    for (const QSize screen : {QSize(360, 640), QSize(640, 360), QSize(1080, 2340)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        window.resize(screen);
        platform.scheduler.run_due();
        QCoreApplication::processEvents();
        EXPECT_EQ(window.size(), screen);
        const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
        EXPECT_LE(least.width(), 360);
        EXPECT_LE(least.height(), 360);
    }
}

}  // namespace
