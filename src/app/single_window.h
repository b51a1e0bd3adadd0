#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include <QLockFile>
#include <QObject>
#include <QString>

#include "common/paths.h"

class QLocalServer;
class QLocalSocket;

namespace tavrin {

// One window per library. The start that opens the window holds a lock file
// in the folder of the user's files and listens for later starts; a later
// start hands its paths to that window instead of opening the library a
// second time, where each window's saves would undo the other's.
class SingleWindow : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        Owner,          // this start holds the library
        HeldElsewhere,  // a running program holds it
        Unguarded,      // no lock can be made there (a read-only folder): the window opens without one
    };

    explicit SingleWindow(const Paths& paths);
    ~SingleWindow() override;

    // Takes the lock; a lock left by a program that no longer runs is taken
    // over.
    Claim claim();
    // For the owner: the paths each later start hands over go to `on_paths`,
    // on the UI thread.
    void listen(std::function<void(const std::vector<std::filesystem::path>&)> on_paths);
    // For a later start: hands `paths` to the window open on the library.
    // True once that window has taken them; false when it did not answer
    // within `timeout_ms`.
    bool hand_over(const std::vector<std::filesystem::path>& paths, int timeout_ms) const;

private:
    void _serve(QLocalSocket* socket);

    QString server_name_;
    QLockFile lock_;
    QLocalServer* server_ = nullptr;
    std::function<void(const std::vector<std::filesystem::path>&)> on_paths_;
};

}  // namespace tavrin
