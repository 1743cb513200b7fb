#include "single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <unistd.h>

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

QString canonical_folder(const QString& data_dir) {
    const QFileInfo info(data_dir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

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

SingleInstance::SingleInstance(const QString& data_dir, QObject* parent)
    : QObject(parent), data_dir_(data_dir), lock_(lock_file_path(data_dir)) {
    // A lock is stale only when the process that wrote it is gone: a copy that has been open
    // for hours still holds it.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_ != nullptr) server_->close();
    lock_.unlock();
}

SingleInstance::Claim SingleInstance::claim() {
    if (lock_.tryLock(0)) return Claim::Ours;
    return lock_.error() == QLockFile::LockFailedError ? Claim::HeldByAnother : Claim::Unavailable;
}

QString SingleInstance::lock_error() const {
    switch (lock_.error()) {
    case QLockFile::NoError: return {};
    case QLockFile::LockFailedError: return QStringLiteral("the lock is held by another process");
    case QLockFile::PermissionError: return QStringLiteral("no permission to create the lock file");
    case QLockFile::UnknownError: break;
    }
    return QStringLiteral("the lock file cannot be created");
}

bool SingleInstance::listen() {
    if (server_ == nullptr) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, &SingleInstance::serve_next_connection);
    }
    if (server_->isListening()) return true;
    const QString name = server_name(data_dir_);
    if (server_->listen(name)) return true;
    // This copy holds the lock, so a socket already there was left by a copy that died.
    if (server_->serverError() == QAbstractSocket::AddressInUseError && QLocalServer::removeServer(name))
        return server_->listen(name);
    return false;
}

void SingleInstance::serve_next_connection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(IDLE_CONNECTION_MS, socket, [socket] { socket->abort(); socket->deleteLater(); });
        auto read = [this, socket] {
            if (socket->bytesAvailable() > LONGEST_REQUEST) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine()) return;
            const QByteArray line = socket->readLine(LONGEST_REQUEST + 1);
            if (line == RAISE_REQUEST) {
                emit raise_requested();
                socket->write(RAISE_DONE);
                socket->flush();
            }
            socket->disconnectFromServer();
        };
        connect(socket, &QLocalSocket::readyRead, socket, read);
        if (socket->bytesAvailable() > 0) read();
    }
}

bool SingleInstance::ask_running_copy_to_raise(int timeout_ms) {
    const QString name = server_name(data_dir_);
    const QDeadlineTimer deadline(timeout_ms);
    QLocalSocket socket;
    // The running copy may have taken the lock a moment ago and not be listening yet.
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(deadline.remainingTime()))) break;
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    socket.write(RAISE_REQUEST);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
    QByteArray answer;
    while (!answer.contains('\n') && answer.size() <= LONGEST_REQUEST) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())))) break;
        answer += socket.readAll();
    }
    socket.abort();
    return answer.startsWith(RAISE_DONE);
}

} // namespace zirk::app
