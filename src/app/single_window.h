#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>

#include "common/descriptor.h"
#include "common/paths.h"

class QSocketNotifier;

namespace tavrin {

// Which user runs the program at the other end of a connected local socket
// (by its descriptor); nothing when the system cannot tell.
using PeerUid = std::function<std::optional<uid_t>(qintptr descriptor)>;

// The system's answer, from the socket's peer credentials.
std::optional<uid_t> socket_peer_uid(qintptr descriptor);

// Makes `dir` a folder only the running user may enter: made (mode 700) when
// missing, its parent existing; one that exists must be a folder of the
// user's own, not a link, and loses any access of others. False when it
// cannot be made so.
bool make_private_dir(const std::filesystem::path& dir);

// One window per library. The start that opens the window holds a lock on a
// file in the folder of the user's files (the system lets it go when the
// program ends, however it ends) and listens on a socket in a folder only the
// user may enter; a later start hands its paths to that window instead of
// opening the library a second time, where each window's saves would undo the
// other's. Either end talks only to a program of the same user.
class SingleWindow : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        Owner,          // this start holds the library
        HeldElsewhere,  // a running program holds it
        Unguarded,      // no lock can be made there (a read-only folder): the window opens without one
    };

    enum class HandOver {
        Taken,      // the window open on the library took the paths
        NoWindow,   // nothing listened within the time: that window cannot be reached
        NoAnswer,   // a window was reached but did not answer within the time
        OtherUser,  // what listens runs as another user: nothing was sent
    };

    explicit SingleWindow(const Paths& paths, PeerUid peer_uid = socket_peer_uid);
    ~SingleWindow() override;

    // Takes the lock; the file left by a program that no longer runs is
    // taken over.
    Claim claim();
    // For the owner: the paths each later start hands over go to `on_paths`,
    // on the UI thread. False when later starts cannot reach this window (its
    // socket's folder or the socket could not be made): the window then
    // works alone.
    bool listen(std::function<void(const std::vector<std::filesystem::path>&)> on_paths);
    // For a later start: hands `paths` to the window open on the library,
    // waiting at most `timeout_ms` for it.
    HandOver hand_over(const std::vector<std::filesystem::path>& paths, int timeout_ms) const;

    const std::filesystem::path& socket_path() const { return socket_path_; }

private:
    void _accept();
    bool _same_user(int descriptor) const;

    std::filesystem::path socket_path_;
    std::filesystem::path lock_path_;
    PeerUid peer_uid_;
    Descriptor lock_;
    Descriptor server_;
    QSocketNotifier* server_notifier_ = nullptr;
    std::function<void(const std::vector<std::filesystem::path>&)> on_paths_;
};

}  // namespace tavrin
