#pragma once
// The system's own file dialog, as far as the app can make it fit: the desktop's dialog
// through the desktop portal where the desktop has one (a phone shell's is made for its
// screen), and Qt's own dialog, where it shows, with Qt's Russian words.
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace zirk::app {

// Whether the desktop answers file dialogs through the desktop portal: a session bus is
// there (`session_bus`), and among the data folders (XDG_DATA_DIRS) the portal itself is
// installed as a bus service and some portal backend offers the file chooser.
bool desktop_offers_file_portal(const QStringList& data_dirs, bool session_bus);

// The platform theme to ask Qt for, before the application object is made: the portal's
// ("xdgdesktopportal"), when the desktop offers the portal, the process is not sandboxed
// (Qt takes the portal there by itself) and no theme has been chosen through
// QT_QPA_PLATFORMTHEME; otherwise none (empty), and Qt chooses as always.
QString wanted_platform_theme();

// Loads Qt's own Russian translation (Debian's qt6-translations-l10n) into `app`, so that
// Qt's dialogs speak Russian. False when it is not installed.
bool install_qt_translation(QCoreApplication& app);

}  // namespace zirk::app
