#include "app/single_window.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QByteArray>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// The window's answer once it has taken the paths.
constexpr char TAKEN[] = "ok";
constexpr qint64 TAKEN_SIZE = sizeof TAKEN - 1;
// More than any list of paths a start is given.
constexpr qint64 MAX_MESSAGE_SIZE = 16 * 1024 * 1024;
// Between tries to reach a window whose program is still starting.
constexpr unsigned long RETRY_PAUSE_MS = 50;

QString qpath(const fs::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

}  // namespace

std::optional<uid_t> socket_peer_uid(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        size != sizeof peer) {
        return std::nullopt;
    }
    return peer.uid;
}

bool make_private_dir(const fs::path& dir) {
    if (::mkdir(dir.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        return false;
    }
    // Not followed: a link could lead to a folder others share.
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return false;
    }
    return (st.st_mode & (S_IRWXG | S_IRWXO)) == 0 || ::chmod(dir.c_str(), S_IRWXU) == 0;
}

SingleWindow::SingleWindow(const Paths& paths, PeerUid peer_uid)
    : socket_path_(window_socket_path(paths)),
      peer_uid_(std::move(peer_uid)),
      lock_(qpath(paths.LOCK_FILE)) {
    // Only a lock whose program has ended is stale, however long the window
    // has been open.
    lock_.setStaleLockTime(0);
}

SingleWindow::~SingleWindow() = default;

SingleWindow::Claim SingleWindow::claim() {
    if (lock_.tryLock(0)) {
        return Claim::Owner;
    }
    return lock_.error() == QLockFile::LockFailedError ? Claim::HeldElsewhere : Claim::Unguarded;
}

bool SingleWindow::listen(std::function<void(const std::vector<fs::path>&)> on_paths) {
    on_paths_ = std::move(on_paths);
    if (!make_private_dir(socket_path_.parent_path())) {
        return false;
    }
    // The lock is ours, so a socket of that name was left by a program that
    // ended without closing it.
    const QString name = qpath(socket_path_);
    QLocalServer::removeServer(name);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            if (!_same_user(*socket)) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _serve(socket); });
            _serve(socket);
        }
    });
    return server_->listen(name);
}

bool SingleWindow::_same_user(const QLocalSocket& socket) const {
    const std::optional<uid_t> peer = peer_uid_(socket.socketDescriptor());
    return peer && *peer == ::getuid();
}

void SingleWindow::_serve(QLocalSocket* socket) {
    if (socket->bytesAvailable() > MAX_MESSAGE_SIZE) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_0);
    in.startTransaction();
    QList<QByteArray> given;
    in >> given;
    if (!in.commitTransaction()) {
        return;  // the rest is still on its way
    }
    socket->write(TAKEN, TAKEN_SIZE);
    socket->flush();
    socket->disconnectFromServer();
    std::vector<fs::path> paths;
    for (const QByteArray& path : given) {
        paths.emplace_back(path.toStdString());
    }
    if (on_paths_) {
        on_paths_(paths);
    }
}

SingleWindow::HandOver SingleWindow::hand_over(const std::vector<fs::path>& paths, int timeout_ms) const {
    QByteArray message;
    {
        QDataStream out(&message, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        QList<QByteArray> list;
        for (const fs::path& path : paths) {
            list << QByteArray::fromStdString(path.string());
        }
        out << list;
    }
    const QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(qpath(socket_path_));
        if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            // The program holding the lock may not be listening yet.
            QThread::msleep(RETRY_PAUSE_MS);
            continue;
        }
        // The paths go to no other user's program.
        if (!_same_user(socket)) {
            return HandOver::OtherUser;
        }
        socket.write(message);
        while (socket.bytesToWrite() > 0) {
            if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
                return HandOver::NoAnswer;
            }
        }
        while (socket.bytesAvailable() < TAKEN_SIZE) {
            if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                return HandOver::NoAnswer;
            }
        }
        return socket.read(TAKEN_SIZE) == QByteArray(TAKEN, TAKEN_SIZE) ? HandOver::Taken : HandOver::NoAnswer;
    }
    return HandOver::NoWindow;
}

}  // namespace tavrin
