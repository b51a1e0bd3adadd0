#include "app/single_window.h"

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

}  // namespace

SingleWindow::SingleWindow(const Paths& paths)
    : server_name_(QString::fromStdString(window_server_name(paths))),
      lock_(QFile::decodeName(QByteArray::fromStdString(paths.LOCK_FILE.string()))) {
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

void SingleWindow::listen(std::function<void(const std::vector<fs::path>&)> on_paths) {
    on_paths_ = std::move(on_paths);
    // The lock is ours, so a server of that name was left by a program
    // that ended without closing it.
    QLocalServer::removeServer(server_name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { _serve(socket); });
            _serve(socket);
        }
    });
    server_->listen(server_name_);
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

bool SingleWindow::hand_over(const std::vector<fs::path>& paths, int timeout_ms) const {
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
        socket.connectToServer(server_name_);
        if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            // The program holding the lock may not be listening yet.
            QThread::msleep(RETRY_PAUSE_MS);
            continue;
        }
        socket.write(message);
        while (socket.bytesToWrite() > 0) {
            if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) {
                return false;
            }
        }
        while (socket.bytesAvailable() < TAKEN_SIZE) {
            if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
                return false;
            }
        }
        return socket.read(TAKEN_SIZE) == QByteArray(TAKEN, TAKEN_SIZE);
    }
    return false;
}

}  // namespace tavrin
