#include "single_instance.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace zirk::app {

namespace {

// What a later copy sends, and what the running copy answers once it has acted on it.
constexpr char RAISE_REQUEST[] = "raise\n";
constexpr char RAISE_DONE[] = "ok\n";
// A request is a few bytes; anything longer is not from the app.
constexpr qint64 LONGEST_REQUEST = 64;
// A connection that says nothing is dropped after this long.
constexpr int IDLE_CONNECTION_MS = 2000;
// Room in a Unix socket address (sun_path holds 108 bytes with the final zero).
constexpr qsizetype LONGEST_SOCKET_PATH = 100;

// The socket address of a path; false when the path does not fit.
bool socket_address(const QString& path, sockaddr_un& address) {
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return true;
}

// One connection from a later copy: it may send one line, "raise\n"; anything else, or
// nothing for too long, and it is hung up on.
class RequestConnection : public QObject {
public:
    RequestConnection(int fd, SingleInstance* owner, std::function<void()> raise)
        : QObject(owner), fd_(fd), notifier_(fd, QSocketNotifier::Read, this), raise_(std::move(raise)) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { read(); });
        QTimer::singleShot(IDLE_CONNECTION_MS, this, [this] { hang_up(); });
    }
    ~RequestConnection() override {
        if (fd_ >= 0) ::close(fd_);
    }

private:
    void read() {
        char chunk[LONGEST_REQUEST + 1];
        for (;;) {
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // more may come
            if (n <= 0) {
                hang_up();  // gone, or an error
                return;
            }
            received_.append(chunk, n);
            if (received_.size() > LONGEST_REQUEST) {
                hang_up();
                return;
            }
            const qsizetype end = received_.indexOf('\n');
            if (end < 0) continue;
            if (received_.left(end + 1) == RAISE_REQUEST) {
                raise_();
                const std::size_t length = std::strlen(RAISE_DONE);
                // Never a signal for a copy that has gone meanwhile.
                (void)::send(fd_, RAISE_DONE, length, MSG_NOSIGNAL);
            }
            hang_up();
            return;
        }
    }

    void hang_up() {
        notifier_.setEnabled(false);
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        deleteLater();
    }

    int fd_;
    QSocketNotifier notifier_;
    std::function<void()> raise_;
    QByteArray received_;
};

QString canonical_folder(const QString& data_dir) {
    const QFileInfo info(data_dir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

}  // namespace

QString unwritable_data_folder_message(const QString& data_dir) {
    return QStringLiteral("Не удалось открыть папку данных для записи: %1. Игры не будут сохраняться.").arg(data_dir);
}

bool data_folder_writable(const QString& data_dir) {
    if (data_dir.isEmpty() || !QFileInfo(data_dir).isDir()) return false;
    return ::access(QFile::encodeName(data_dir).constData(), W_OK | X_OK) == 0;
}

QString lock_file_path(const QString& data_dir) { return QDir(data_dir).filePath(QStringLiteral("zirk_dedora.lock")); }

QString server_name(const QString& data_dir) {
    const QByteArray digest =
        QCryptographicHash::hash(canonical_folder(data_dir).toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    const QString name = QStringLiteral("zirk-dedora-") + QString::fromLatin1(digest);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) {
        const QString path = QDir(runtime).filePath(name);
        if (path.toLocal8Bit().size() <= LONGEST_SOCKET_PATH) return path;
    }
    // The temporary folder is shared between users: the user id keeps the names apart, and the
    // socket is made readable by its owner only (listen()).
    return QDir(QDir::tempPath()).filePath(name + QLatin1Char('-') + QString::number(::getuid()));
}

SingleInstance::SingleInstance(const QString& data_dir, QObject* parent) : QObject(parent), data_dir_(data_dir) {}

SingleInstance::~SingleInstance() {
    stop_listening();
    if (lock_fd_ >= 0) {
        // Removed while still locked: a copy that opened the file meanwhile finds, once it
        // has the lock, that the file is gone, and starts again on a new one.
        ::unlink(QFile::encodeName(lock_file_path(data_dir_)).constData());
        ::close(lock_fd_);
    }
}

namespace {

// Holds the data folder itself locked for the moment of a claim, so that two copies starting
// together never both set aside what stands at the lock's path (one could otherwise set aside
// the lock file the other has just made and locked). Where the folder cannot be locked the
// claim goes on without it.
class FolderGuard {
public:
    explicit FolderGuard(const QByteArray& folder) {
        fd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        const QDeadlineTimer deadline(2000);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
                ::close(fd_);
                fd_ = -1;
                return;
            }
            QThread::msleep(5);
        }
    }
    ~FolderGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

private:
    int fd_ = -1;
};

// Moves what stands at `path` (a folder, a pipe, a link, a file that cannot be opened) out of
// the way under `path` + ".unusable-YYYYMMDD-HHMMSS" (and "-2", "-3"... when taken), as a
// damaged data file is. 0 when it is gone from the path, else the error.
int set_aside(const QByteArray& path) {
    const QByteArray base = path + ".unusable-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    for (int n = 1; n <= 1000; ++n) {
        const QByteArray aside = n == 1 ? base : base + '-' + QByteArray::number(n);
        struct stat taken {};
        if (::lstat(aside.constData(), &taken) == 0) continue;
        if (::rename(path.constData(), aside.constData()) == 0) return 0;
        return errno == ENOENT ? 0 : errno;
    }
    return EEXIST;
}

}  // namespace

SingleInstance::Claim SingleInstance::claim() {
    if (lock_fd_ >= 0) return Claim::Ours;
    const QByteArray path = QFile::encodeName(lock_file_path(data_dir_));
    const FolderGuard guard(QFile::encodeName(data_dir_));
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Only a regular file is ever opened: anything else there is set aside unopened.
        struct stat there {};
        const bool present = ::lstat(path.constData(), &there) == 0;
        if (present && !S_ISREG(there.st_mode)) {
            lock_errno_ = set_aside(path);
            if (lock_errno_ != 0) return Claim::Unavailable;
            continue;
        }
        // Never through a link: the file is truncated and written below.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
        if (fd < 0) {
            lock_errno_ = errno;
            // A file there that cannot be opened is set aside; a folder in which none can be
            // made is no place for a lock.
            if (!present || (lock_errno_ = set_aside(path)) != 0) return Claim::Unavailable;
            continue;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);  // something else took its place meanwhile: looked at again
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            lock_errno_ = errno;
            ::close(fd);
            return lock_errno_ == EWOULDBLOCK ? Claim::HeldByAnother : Claim::Unavailable;
        }
        // The lock counts only if the file locked is still the one at the path (the copy that
        // held it may have removed it between this open and this lock).
        if (::stat(path.constData(), &there) == 0 && held.st_dev == there.st_dev && held.st_ino == there.st_ino) {
            // Who holds it, for a person looking: the process id first.
            const QByteArray who = QByteArray::number(qint64(::getpid())) + "\nzirk-dedora\n";
            if (::ftruncate(fd, 0) == 0) (void)!::write(fd, who.constData(), std::size_t(who.size()));
            lock_fd_ = fd;
            lock_errno_ = 0;
            return Claim::Ours;
        }
        ::close(fd);
    }
    lock_errno_ = ELOOP;
    return Claim::Unavailable;
}

QString SingleInstance::lock_error() const {
    switch (lock_errno_) {
        case 0: return {};
        case EWOULDBLOCK: return QStringLiteral("the lock is held by another process");
        case ELOOP: return QStringLiteral("what stands at the lock's path keeps changing");
        case EACCES:
        case EPERM:
        case EROFS: return QStringLiteral("no permission to create the lock file");
        default: break;
    }
    return QStringLiteral("the lock file cannot be created (%1)").arg(QString::fromLocal8Bit(std::strerror(lock_errno_)));
}

void SingleInstance::stop_listening() {
    delete server_notifier_;
    server_notifier_ = nullptr;
    if (server_fd_ < 0) return;
    ::close(server_fd_);
    server_fd_ = -1;
    ::unlink(QFile::encodeName(server_path_).constData());
}

bool SingleInstance::listen() {
    if (server_fd_ >= 0) return true;
    const QString name = server_name(data_dir_);
    sockaddr_un address{};
    if (!socket_address(name, address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    auto bind_here = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
    bool bound = bind_here();
    // This copy holds the lock, so a socket already there was left by a copy that died.
    if (!bound && errno == EADDRINUSE && ::unlink(address.sun_path) == 0) bound = bind_here();
    // Only this user may ask this copy anything.
    if (!bound || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(fd, 50) != 0) {
        if (bound) ::unlink(address.sun_path);
        ::close(fd);
        return false;
    }
    server_fd_ = fd;
    server_path_ = name;
    server_notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(server_notifier_, &QSocketNotifier::activated, this, &SingleInstance::serve_next_connection);
    return true;
}

void SingleInstance::serve_next_connection() {
    for (;;) {
        const int fd = ::accept4(server_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;  // nobody else waiting (or a connection that went before it was taken)
        }
        QPointer<SingleInstance> self(this);
        new RequestConnection(fd, this, [self] {
            if (self) emit self->raise_requested();
        });
    }
}

bool SingleInstance::ask_running_copy_to_raise(int timeout_ms) {
    sockaddr_un address{};
    if (!socket_address(server_name(data_dir_), address)) return false;
    const QDeadlineTimer deadline(timeout_ms);
    auto wait_for = [&](int fd, short events) {
        for (;;) {
            pollfd p{fd, events, 0};
            const int n = ::poll(&p, 1, int(std::max<qint64>(0, deadline.remainingTime())));
            if (n < 0 && errno == EINTR) continue;
            return n > 0;
        }
    };
    // The running copy may have taken the lock a moment ago and not be listening yet.
    int fd = -1;
    for (;;) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
        ::close(fd);
        fd = -1;
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    const std::size_t length = std::strlen(RAISE_REQUEST);
    bool answered = false;
    if (::send(fd, RAISE_REQUEST, length, MSG_NOSIGNAL) == ssize_t(length)) {
        QByteArray answer;
        while (!answer.contains('\n') && answer.size() <= LONGEST_REQUEST && wait_for(fd, POLLIN)) {
            char chunk[LONGEST_REQUEST + 1];
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            answer.append(chunk, n);
        }
        answered = answer.startsWith(RAISE_DONE);
    }
    ::close(fd);
    return answered;
}

}  // namespace zirk::app
