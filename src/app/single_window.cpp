#include "app/single_window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <QByteArray>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QIODevice>
#include <QList>
#include <QSocketNotifier>
#include <QThread>

#include "common/descriptor.h"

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
// Later starts waiting to be served at once.
constexpr int BACKLOG = 16;

// The socket's address; nothing when the path does not fit in one.
std::optional<sockaddr_un> socket_address(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.native().size() >= sizeof address.sun_path) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, path.c_str(), path.native().size() + 1);
    return address;
}

// Waits for `events` on `fd` until the deadline; false when it passed first
// or the connection failed.
bool wait_for(int fd, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        return ready > 0 && (watched.revents & events) != 0;
    }
}

// A later start's connection to the window: its bytes are gathered as they
// come until the whole list of paths is there.
class Caller : public QObject {
public:
    Caller(int fd, QObject* parent) : QObject(parent), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {}

    QSocketNotifier& notifier() { return notifier_; }

    // Reads what has come; false when the caller hung up, failed, or sent
    // more than any list of paths.
    bool receive() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_.get(), buffer, sizeof buffer);
            if (n > 0) {
                received_.append(buffer, n);
                if (received_.size() > MAX_MESSAGE_SIZE) {
                    return false;
                }
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }

    // The paths once they have all come; nothing while more is on its way.
    // False in `whole_or_waiting` when the bytes are no list of paths.
    std::optional<QList<QByteArray>> paths(bool& whole_or_waiting) const {
        QDataStream in(received_);
        in.setVersion(QDataStream::Qt_6_0);
        QList<QByteArray> given;
        in >> given;
        whole_or_waiting = in.status() != QDataStream::ReadCorruptData;
        return in.status() == QDataStream::Ok ? std::optional(given) : std::nullopt;
    }

    void answer() { ::send(fd_.get(), TAKEN, TAKEN_SIZE, MSG_NOSIGNAL); }

    // Hangs up; the object goes once back in the event loop.
    void end() {
        notifier_.setEnabled(false);
        fd_.reset();
        deleteLater();
    }

private:
    Descriptor fd_;  // outlives the notifier watching it
    QSocketNotifier notifier_;
    QByteArray received_;
};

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
    : socket_path_(window_socket_path(paths)), lock_path_(paths.LOCK_FILE), peer_uid_(std::move(peer_uid)) {}

SingleWindow::~SingleWindow() {
    if (server_.get() >= 0) {
        delete server_notifier_;
        server_.reset();
        ::unlink(socket_path_.c_str());
    }
}

SingleWindow::Claim SingleWindow::claim() {
    // The file stays between runs; only the lock on it comes and goes.
    int fd = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno != ELOOP) {
        fd = ::open(lock_path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    }
    if (fd < 0) {
        return Claim::Unguarded;
    }
    Descriptor lock(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK ? Claim::HeldElsewhere : Claim::Unguarded;
    }
    // Which program holds it, for whoever looks.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    lock_.reset(lock.release());
    return Claim::Owner;
}

bool SingleWindow::listen(std::function<void(const std::vector<fs::path>&)> on_paths) {
    on_paths_ = std::move(on_paths);
    const std::optional<sockaddr_un> address = socket_address(socket_path_);
    if (!address || !make_private_dir(socket_path_.parent_path())) {
        return false;
    }
    Descriptor server(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (server.get() < 0) {
        return false;
    }
    // The lock is ours, so a socket of that name was left by a program that
    // ended without closing it.
    ::unlink(socket_path_.c_str());
    // The folder keeps others out already; the socket itself is the user's
    // alone too before anyone may connect.
    if (::bind(server.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
        return false;
    }
    if (::chmod(socket_path_.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(server.get(), BACKLOG) != 0) {
        ::unlink(socket_path_.c_str());
        return false;
    }
    server_.reset(server.release());
    server_notifier_ = new QSocketNotifier(server_.get(), QSocketNotifier::Read, this);
    connect(server_notifier_, &QSocketNotifier::activated, this, [this] { _accept(); });
    return true;
}

bool SingleWindow::_same_user(int descriptor) const {
    const std::optional<uid_t> peer = peer_uid_(descriptor);
    return peer && *peer == ::getuid();
}

void SingleWindow::_accept() {
    for (;;) {
        const int fd = ::accept4(server_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            return;  // none left waiting
        }
        if (!_same_user(fd)) {
            ::close(fd);
            continue;
        }
        auto* caller = new Caller(fd, this);
        const auto serve = [this, caller] {
            const bool open = caller->receive();
            bool whole_or_waiting = true;
            const std::optional<QList<QByteArray>> given = caller->paths(whole_or_waiting);
            if (!given) {
                if (!open || !whole_or_waiting) {
                    caller->end();
                }
                return;
            }
            caller->answer();
            caller->end();
            std::vector<fs::path> paths;
            for (const QByteArray& path : *given) {
                paths.emplace_back(path.toStdString());
            }
            if (on_paths_) {
                on_paths_(paths);
            }
        };
        connect(&caller->notifier(), &QSocketNotifier::activated, caller, serve);
        serve();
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
    const std::optional<sockaddr_un> address = socket_address(socket_path_);
    const QDeadlineTimer deadline(timeout_ms);
    while (address && !deadline.hasExpired()) {
        const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.get() < 0 ||
            ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
            // The program holding the lock may not be listening yet.
            QThread::msleep(RETRY_PAUSE_MS);
            continue;
        }
        // The paths go to no other user's program.
        if (!_same_user(socket.get())) {
            return HandOver::OtherUser;
        }
        for (qsizetype sent = 0; sent < message.size();) {
            if (!wait_for(socket.get(), POLLOUT, deadline)) {
                return HandOver::NoAnswer;
            }
            const ssize_t n = ::send(socket.get(), message.constData() + sent,
                                     static_cast<size_t>(message.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return HandOver::NoAnswer;
            }
            sent += n > 0 ? n : 0;
        }
        QByteArray answer;
        while (answer.size() < TAKEN_SIZE) {
            if (!wait_for(socket.get(), POLLIN, deadline)) {
                return HandOver::NoAnswer;
            }
            char buffer[TAKEN_SIZE];
            const ssize_t n = ::read(socket.get(), buffer, sizeof buffer);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                return HandOver::NoAnswer;
            }
            answer.append(buffer, n > 0 ? n : 0);
        }
        return answer.first(TAKEN_SIZE) == QByteArray(TAKEN, TAKEN_SIZE) ? HandOver::Taken : HandOver::NoAnswer;
    }
    return HandOver::NoWindow;
}

}  // namespace tavrin
