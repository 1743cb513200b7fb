/*
 * Judges from environment variables and installed files alone, without a call on the bus, whether
 * Qt should use the portal's file dialog, and separately loads Qt's translation.
 * wanted_platform_theme() gathers the data folders and the bus state and hands them to
 * desktop_offers_file_portal(), which looks only beneath the folders it is given. No state is kept
 * between calls.
 */
#include "system_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace zirk::app {

namespace {

// Whether a backend's description (an ini file) names the file chooser among its interfaces.
bool offers_file_chooser(const QString& portal_file) {
    QFile file(portal_file);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    // Backend descriptions are a few lines long; anything far longer is not one.
    const QByteArray text = file.read(64 * 1024);
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!line.startsWith("Interfaces")) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0) continue;
        // "Interfaces=a;b;" splits into "a", "b" and an empty piece, which matches nothing; names
        // must match whole.
        for (const QByteArray& name : line.mid(eq + 1).split(';')) {
            if (name.trimmed() == "org.freedesktop.impl.portal.FileChooser") return true;
        }
    }
    return false;
}

QStringList xdg_data_dirs() {
    QStringList dirs = qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Unset, empty or only colons: the default folders of the XDG specification stand in.
    if (dirs.isEmpty()) dirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    return dirs;
}

bool session_bus_present() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without the address variable, the socket's usual place is tried; only its existence is
    // checked.
    return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

}  // namespace

bool desktop_offers_file_portal(const QStringList& data_dirs, bool session_bus) {
    if (!session_bus) return false;
    bool portal = false;
    bool chooser = false;
    for (const QString& dir : data_dirs) {
        const QDir data(dir);
        // The service and the backend may lie in different data folders, so each finding is kept
        // across the loop.
        portal = portal || QFileInfo::exists(data.filePath(QStringLiteral("dbus-1/services/org.freedesktop.portal.Desktop.service")));
        const QDir backends(data.filePath(QStringLiteral("xdg-desktop-portal/portals")));
        for (const QString& name : backends.entryList({QStringLiteral("*.portal")}, QDir::Files | QDir::Readable)) {
            // Ends only this folder's backends; later folders are still searched for the service.
            if (chooser) break;
            chooser = offers_file_chooser(backends.filePath(name));
        }
    }
    return portal && chooser;
}

QString wanted_platform_theme() {
    // A variable set to an empty text counts as no choice.
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORMTHEME")) return {};
    // Inside Flatpak or Snap Qt uses the portal by itself.
    if (QFileInfo::exists(QStringLiteral("/.flatpak-info")) || !qEnvironmentVariableIsEmpty("SNAP")) return {};
    if (!desktop_offers_file_portal(xdg_data_dirs(), session_bus_present())) return {};
    return QStringLiteral("xdgdesktopportal");
}

bool install_qt_translation(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    // The locale is fixed, whatever the system's language; qtbase_ru_RU is tried before qtbase_ru.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Otherwise the unused translator would live as long as `app`, its parent.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace zirk::app
