// The desktop's file dialog through its portal where it offers one, and Qt's own dialog in
// Russian.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "system_dialogs.h"

namespace {

using zirk::app::desktop_offers_file_portal;

// Makes the parent folders first, because QFile creates a file but not the folders above it. The
// ASSERT leaves only this helper, so after a failed open the calling test still runs on without
// the file.
void put(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Each folder plays one data directory, and the cases pass different lists of them. Two things
// must come together: `portal` holds the D-Bus service file and `gtk` a backend that names the
// file chooser. A list that lacks either one gives false.
TEST(SystemDialogs, ThePortalIsTakenOnlyWhereItOffersTheFileChooser) {
    QTemporaryDir root;
    const QString portal = root.filePath(QStringLiteral("portal"));
    const QString gtk = root.filePath(QStringLiteral("gtk"));
    const QString other = root.filePath(QStringLiteral("other"));
    const QString empty = root.filePath(QStringLiteral("empty"));
    put(portal + QStringLiteral("/dbus-1/services/org.freedesktop.portal.Desktop.service"), "[D-BUS Service]\n");
    put(gtk + QStringLiteral("/xdg-desktop-portal/portals/gtk.portal"),
        "[portal]\nDBusName=org.freedesktop.impl.portal.desktop.gtk\n"
        "Interfaces=org.freedesktop.impl.portal.AppChooser;org.freedesktop.impl.portal.FileChooser;\n");
    // The file chooser is named here only in a comment line, so a plain search through the file's
    // text would wrongly find it.
    put(other + QStringLiteral("/xdg-desktop-portal/portals/wlr.portal"),
        "[portal]\nInterfaces=org.freedesktop.impl.portal.Screenshot;org.freedesktop.impl.portal.ScreenCast\n"
        "# org.freedesktop.impl.portal.FileChooser\n");
    QDir().mkpath(empty);

    const struct {
        const char* what;
        QStringList dirs;
        bool bus;
        bool offered;
    } cases[] = {
        {"portal and a backend with the file chooser", {empty, portal, gtk}, true, true},
        {"no session bus", {portal, gtk}, false, false},
        {"no portal service", {gtk}, true, false},
        {"backends without the file chooser", {portal, other}, true, false},
        {"nothing installed", {empty, root.filePath(QStringLiteral("missing"))}, true, false},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop_offers_file_portal(c.dirs, c.bus), c.offered) << c.what;
}

TEST(SystemDialogs, QtsOwnWordsAreRussian) {
    ASSERT_TRUE(zirk::app::install_qt_translation(*QCoreApplication::instance()))
        << "Qt's Russian translation (qt6-translations-l10n) is not installed";
    // translate() hands back the English source text when it finds no translation, so a gap shows
    // up here as "Cancel" and not as an error.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Сохранить"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Перейти к:"));
}

}  // namespace
