// Creates the window and the controller, nothing else.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

#include "platform/desktop.h"
#include "screens/main_controller.h"
#include "ui/tooltip.h"

namespace {

// QGuiApplication ends the process when its platform plugin cannot start; say why in one
// line instead, before trying.
bool display_available() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD) || defined(Q_OS_OPENBSD) || defined(Q_OS_NETBSD)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

// While the platform plugin starts, its complaints are held back: when it cannot start at
// all, one line says so instead of Qt's abort; when it can, they are passed on.
QtMessageHandler previous_handler = nullptr;
QStringList held_messages;

void startup_message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        QString cause = held_messages.isEmpty() ? message.section(QLatin1Char('\n'), 0, 0) : held_messages.front();
        std::fprintf(stderr, "zirk-dedora: cannot open a window: %s\n", qPrintable(cause.simplified()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (QByteArray(context.category ? context.category : "").startsWith("qt.qpa")) {
        held_messages << message;
        return;
    }
    if (previous_handler) previous_handler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    if (!display_available()) {
        std::fputs("zirk-dedora: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set; "
                   "QT_QPA_PLATFORM=offscreen runs it without one).\n",
                   stderr);
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("zirk-dedora"));
    previous_handler = qInstallMessageHandler(startup_message_handler);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous_handler);
    for (const QString& held : held_messages) std::fprintf(stderr, "%s\n", qPrintable(held));
    held_messages.clear();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    zirk::ui::install_kit_tooltips();

    const QString data_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data_dir.isEmpty() || !QDir().mkpath(data_dir)) {
        std::fprintf(stderr, "zirk-dedora: cannot create the data folder %s; games will not be kept.\n",
                     qPrintable(data_dir));
    }

    zirk::platform::DesktopPlatform platform;
    zirk::Services services = zirk::services_of(platform, data_dir);

    // The controller is the window: it fills it and follows every change of its size.
    zirk::MainController controller(services);
    controller.setWindowTitle(QStringLiteral("ZIRK Dedora"));
    controller.setWindowIcon(QIcon(QStringLiteral(":/assets/zirk_logo.png")));
    controller.resize(412, 915);
    controller.show();
    controller.start();
    return app.exec();
}
