// Reads the command line, makes sure this is the only copy open on the data folder, then
// creates the window and the controller.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QScreen>
#include <QSize>
#include <QStandardPaths>
#include <QStringList>

#include "command_line.h"
#include "first_frame.h"
#include "first_window.h"
#include "platform/desktop.h"
#include "screens/stage_pictures.h"
#include "shell/guarded_application.h"
#include "shell/main_controller.h"
#include "single_instance.h"
#include "system_dialogs.h"
#include "ui/first_frame.h"
#include "ui/picture_cache.h"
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

// The per-user data folder, made if missing (what cannot be made or written is told later).
QString data_folder() {
    const QString data_dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!data_dir.isEmpty()) (void)QDir().mkpath(data_dir);
    return data_dir;
}

void say_locked_out() {
    std::fprintf(stderr, "%s\n", zirk::app::DATA_FOLDER_LOCKED_OUT_MESSAGE);
    std::fflush(stderr);
}

// A second copy on the same data folder: the open one is asked to come to the front, and this
// one ends with one line on standard error.
int leave_to_the_open_copy(int argc, char** argv, zirk::app::SingleInstance& instance) {
    QCoreApplication core(argc, argv);
    const bool answered = instance.ask_running_copy_to_raise(1000);
    std::fprintf(stderr, answered ? "zirk-dedora: ZIRK Dedora is already open; its window was asked to come to the front.\n"
                                  : "zirk-dedora: ZIRK Dedora is already open.\n");
    return zirk::app::ALREADY_OPEN_STATUS;
}

// An option that works on the data files without a window.
int run_windowless(int argc, char** argv, const zirk::app::WindowlessCommand& command) {
    QCoreApplication core(argc, argv);
    const QString data_dir = data_folder();
    zirk::app::SingleInstance instance(data_dir);
    if (command.writes_data) {
        switch (instance.claim()) {
            case zirk::app::SingleInstance::Claim::Ours: break;
            case zirk::app::SingleInstance::Claim::HeldByAnother:
                std::fputs("zirk-dedora: another copy of ZIRK Dedora or a restore is using these files\n", stderr);
                return zirk::app::ALREADY_OPEN_STATUS;
            case zirk::app::SingleInstance::Claim::Unavailable:
                // A folder that takes no writes: the command itself says what failed.
                if (!zirk::app::data_folder_writable(data_dir)) break;
                say_locked_out();
                return zirk::app::ALREADY_OPEN_STATUS;
        }
    }
    return command.run(data_dir);
}

void set_window_icon(QWidget& window) { window.setWindowIcon(QIcon(QStringLiteral(":/assets/zirk_logo.png"))); }

// Where the platform allows it: un-minimised, raised and given the focus.
void bring_to_front(QWidget& window) {
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication::setApplicationName(QStringLiteral("zirk-dedora"));
    QApplication::setApplicationVersion(QStringLiteral(ZIRK_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(ZIRK_APP_ID));

    const zirk::app::StartRequest request = zirk::app::read_command_line(zirk::app::arguments_of(argc, argv));
    switch (request.next) {
        case zirk::app::StartRequest::Next::Exit: return request.exit_status;
        case zirk::app::StartRequest::Next::RunWindowless: return run_windowless(argc, argv, request.windowless);
        case zirk::app::StartRequest::Next::OpenWindow: break;
    }

    if (!display_available()) {
        std::fputs(
            "zirk-dedora: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set; "
            "QT_QPA_PLATFORM=offscreen runs it without one).\n",
            stderr);
        return 1;
    }

    const QString data_dir = data_folder();
    const bool writable = zirk::app::data_folder_writable(data_dir);
    zirk::app::SingleInstance instance(data_dir);
    const zirk::app::SingleInstance::Claim claim = instance.claim();
    // A folder that takes no writes can hold no lock, and two copies on it write nothing: the
    // copy runs and says that nothing will be kept. A folder that takes writes but no lock may
    // have another copy on it: this one touches nothing and only says so.
    bool locked_out = false;
    switch (claim) {
        case zirk::app::SingleInstance::Claim::Ours: break;
        case zirk::app::SingleInstance::Claim::HeldByAnother: return leave_to_the_open_copy(argc, argv, instance);
        case zirk::app::SingleInstance::Claim::Unavailable:
            if (writable) {
                locked_out = true;
                say_locked_out();
            }
            break;
    }
    if (!writable) {
        std::fprintf(stderr, "zirk-dedora: cannot write to the data folder %s; games will not be kept.\n",
                     qPrintable(data_dir));
    }

    // The desktop's own file dialog, through its portal where it has one: asked for as Qt's
    // command line option, so that no process the app starts inherits it.
    const QByteArray theme = zirk::app::wanted_platform_theme().toLocal8Bit();
    std::vector<char*> qt_args(argv, argv + argc);
    QByteArray theme_option("-platformtheme");
    if (!theme.isEmpty()) {
        qt_args.push_back(theme_option.data());
        qt_args.push_back(const_cast<char*>(theme.constData()));
    }
    qt_args.push_back(nullptr);
    int qt_argc = static_cast<int>(qt_args.size()) - 1;

    previous_handler = qInstallMessageHandler(startup_message_handler);
    // No exception leaves an event's handler: it is told, and the app goes on.
    zirk::GuardedApplication app(qt_argc, qt_args.data());
    qInstallMessageHandler(previous_handler);
    for (const QString& held : held_messages) std::fprintf(stderr, "%s\n", qPrintable(held));
    held_messages.clear();
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    zirk::ui::install_kit_tooltips();
    // Later copies are answered from the first turn of the event loop on.
    if (claim == zirk::app::SingleInstance::Claim::Ours) instance.listen();

    zirk::platform::DesktopPlatform platform;
    zirk::Services services = zirk::services_of(platform, data_dir);
    services.cache_dir = zirk::ui::default_picture_cache_folder();

    // The controller is the window: it fills it and follows every change of its size.
    zirk::MainController controller(services);
    // A folder that keeps nothing starts with its notice: the first view is built live.
    if (!writable) controller.use_first_view_pictures(false);
    std::optional<zirk::app::QuitAfterFirstFrame> quit_after_first_frame;
    if (request.quit_after_first_frame) {
        if (locked_out) {
            quit_after_first_frame.emplace(&controller, [] { QCoreApplication::exit(zirk::app::ALREADY_OPEN_STATUS); });
        } else {
            quit_after_first_frame.emplace(&controller);
        }
    }
    QObject::connect(&instance, &zirk::app::SingleInstance::raise_requested, &controller,
                     [&controller] { bring_to_front(controller); });
    controller.setWindowTitle(QStringLiteral("ZIRK Dedora"));
    // Upright, as on a phone, and whole on the screen it opens on; or as large as asked.
    const QScreen* screen = QGuiApplication::primaryScreen();
    controller.resize(request.window_size.isValid()
                          ? request.window_size
                          : zirk::app::first_window_size(screen != nullptr ? screen->availableGeometry().size() : QSize()));
    controller.show();
    auto start = [&] {
        app.run([&controller] { controller.start(); });
        // What the first view does not need waits until it is on screen: the sound system
        // with the five clips, the session bus (the screen kept on, the haptics), and the
        // window icon. A run that ends at its first frame ends before.
        if (!quit_after_first_frame) {
            zirk::ui::after_first_frame(&controller, [&platform, &controller, &app] {
                platform.sound.load();
                platform.keep_awake.load();
                platform.haptics.load();
                set_window_icon(controller);
                // For Qt's own file dialog, shown only on a press.
                zirk::app::install_qt_translation(app);
            });
        }
    };
    if (locked_out) {
        controller.show_startup_notice(QString::fromUtf8(zirk::app::DATA_FOLDER_LOCKED_OUT_MESSAGE),
                                       QStringLiteral("ЗАКРЫТЬ"),
                                       [] { QCoreApplication::exit(zirk::app::ALREADY_OPEN_STATUS); });
        set_window_icon(controller);
    } else if (!writable) {
        controller.show_startup_notice(zirk::app::unwritable_data_folder_message(data_dir), QStringLiteral("ПОНЯТНО"),
                                       start);
    } else {
        start();
    }
    // A paint before start() would show the empty stage, not the first view.
    if (quit_after_first_frame) quit_after_first_frame->arm();
    const int status = app.exec();
    // A picture whose copy was being made when the window closed is still kept.
    zirk::finish_stage_pictures();
    return status;
}
