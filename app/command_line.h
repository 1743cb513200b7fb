// The command line of zirk-dedora.
//
// Every option is declared in one table in command_line.cpp. The command line is read before
// any QApplication exists, so that --help, --version, a usage error, and every option that
// does its work without a window, answer without a display.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

namespace zirk::app {

// An option that does its work without a window, such as reading or writing a data file. It
// runs inside a QCoreApplication (never a QApplication) over the app's data folder, and its
// return value is the exit status. One that changes the data files sets `writes_data`: it then
// runs only while no copy of the app has the data folder open.
struct WindowlessCommand {
    std::function<int(const QString& data_dir)> run;
    bool writes_data = false;
};

// What the command line asks for.
struct StartRequest {
    enum class Next {
        OpenWindow,     // start the app as usual
        RunWindowless,  // run `windowless` and end with its status
        Exit,           // already answered (help, version, usage error): end with `exit_status`
    };
    Next next = Next::OpenWindow;
    int exit_status = 0;
    // The app starts exactly as usual and ends with status 0 as soon as the first frame of its
    // first view has been painted: a check for scripts and packagers that the app can start.
    bool quit_after_first_frame = false;
    // The size of the window as it first opens; invalid: the usual size.
    QSize window_size;
    WindowlessCommand windowless;
};

// Status of a command line that the app does not understand.
inline constexpr int USAGE_ERROR_STATUS = 2;

// The arguments as Qt reads them (argv[0] first), without needing an application object.
QStringList arguments_of(int argc, char** argv);

// Reads the arguments (argv[0] first). --help and --version are printed on standard output
// here; a usage error is one line on standard error; either way the request says Exit.
StartRequest read_command_line(const QStringList& arguments);

}  // namespace zirk::app
