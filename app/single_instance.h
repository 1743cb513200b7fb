// One copy of the app at a time on one data folder.
//
// The copy that opens the data folder holds a lock on a file in it for as long as it runs (an
// advisory lock of the system, which goes with the process however it ends); a lock file
// left behind by a copy that died (a crash, a kill, a power cut) is then simply taken over.
// Whatever else stands at the lock's path (a folder, a pipe, a link, a file that cannot be
// opened) is set aside as a damaged data file is, and a fresh lock file made. A later copy
// finds the lock held, asks the running copy over a local socket to bring its window to the
// front, and ends.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

namespace zirk::app {

// Exit status of a copy that found another one open on its data folder, or could not lock it.
inline constexpr int ALREADY_OPEN_STATUS = 3;

// Said in the window (and on standard error) by a copy that cannot lock its data folder, and
// by the command-line options then; such a copy touches none of the data.
inline constexpr const char* DATA_FOLDER_LOCKED_OUT_MESSAGE =
    "Не удалось открыть данные приложения: папка занята или недоступна.";

// Said in the window, before anything else, when the data folder cannot be written; play goes
// on without saving.
QString unwritable_data_folder_message(const QString& data_dir);

// Whether the data folder is there and this process may make files in it.
bool data_folder_writable(const QString& data_dir);

// The lock file in the data folder.
QString lock_file_path(const QString& data_dir);

// The local socket by which later copies reach the running one: a full path, named after the
// data folder, in the user's runtime folder (XDG_RUNTIME_DIR), or else in the temporary folder.
QString server_name(const QString& data_dir);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& data_dir, QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Claim {
        Ours,           // this copy now holds the data folder
        HeldByAnother,  // a running copy holds it
        Unavailable,    // no lock can be made there (no folder, no permission, what stands at
                        // the lock's path cannot be set aside); see lock_error()
    };
    // Takes the lock, taking over one left by a copy that is no longer running and setting
    // aside anything at the lock's path that is not a regular file it can open and lock.
    Claim claim();
    QString lock_error() const;

    // For the copy that holds the lock: listens for later copies. Every later copy that asks
    // makes raise_requested() fire once. Returns whether it listens.
    bool listen();

    // For a later copy (a QCoreApplication must exist): asks the copy that holds the lock to
    // bring its window to the front and waits at most `timeout_ms` for its answer. Returns
    // whether the running copy answered.
    bool ask_running_copy_to_raise(int timeout_ms);

signals:
    void raise_requested();

private:
    void serve_next_connection();
    void stop_listening();

    QString data_dir_;
    // The open lock file while this copy holds it; what went wrong when it could not.
    int lock_fd_ = -1;
    int lock_errno_ = 0;
    // The listening Unix socket, watched by the event loop. Plain system calls rather than
    // Qt Network, whose libraries (and theirs) the dynamic loader would otherwise bring in
    // before the window could show.
    int server_fd_ = -1;
    QString server_path_;
    QSocketNotifier* server_notifier_ = nullptr;
};

}  // namespace zirk::app
