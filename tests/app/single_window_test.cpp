#include "app/single_window.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <cstring>

#include <QTest>
#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

constexpr int TIMEOUT_MS = 30000;

struct stat status_of(const fs::path& path) {
    struct stat st{};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The window's end on the UI thread, a later start's on a thread of its own,
// as in two programs.
SingleWindow::HandOver hand_over_from_thread(const SingleWindow& later, const std::vector<fs::path>& paths) {
    std::atomic<bool> done = false;
    SingleWindow::HandOver handed = SingleWindow::HandOver::NoWindow;
    std::thread start([&] {
        handed = later.hand_over(paths, TIMEOUT_MS);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, TIMEOUT_MS + 5000));
    start.join();
    return handed;
}

// A program listening on `path` that is not the window: it takes the
// connection and keeps whatever it is sent.
class Stranger {
public:
    explicit Stranger(const fs::path& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        fs::remove(path);
        listening = fd_ >= 0 && ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                    ::listen(fd_, 1) == 0;
    }
    ~Stranger() { ::close(fd_); }

    // All it was sent by the first start that reached it, once that start
    // has hung up.
    std::string received() const {
        const int connection = ::accept(fd_, nullptr, nullptr);
        std::string all;
        char buffer[256];
        for (ssize_t n = 0; connection >= 0 && (n = ::read(connection, buffer, sizeof buffer)) > 0;) {
            all.append(buffer, static_cast<size_t>(n));
        }
        ::close(connection);
        return all;
    }

    bool listening = false;

private:
    int fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
};

PeerUid another_user() {
    return [](qintptr) { return std::optional<uid_t>(::getuid() + 1); };
}

TEST(SingleWindow, TheSocketAndItsFolderAreTheUsersAlone) {
    for (const bool runtime_dir : {true, false}) {
        SCOPED_TRACE(runtime_dir ? "in XDG_RUNTIME_DIR" : "in the data folder");
        test::TempDir dir;
        fs::create_directories(dir / "run");
        const test::ScopedEnv env("XDG_RUNTIME_DIR",
                                  runtime_dir ? std::optional<std::string>((dir / "run").string()) : std::nullopt);
        const Paths paths = make_paths(dir / "lib", dir / "lib");
        fs::create_directories(paths.BASE_DIR);
        const fs::path folder = runtime_dir ? dir / "run" / "tavrin" : paths.BASE_DIR / "sockets";
        // A folder left open to others is closed to them.
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::all);

        SingleWindow window(paths);
        ASSERT_EQ(window.claim(), SingleWindow::Claim::Owner);
        ASSERT_TRUE(window.listen([](const std::vector<fs::path>&) {}));
        EXPECT_EQ(window.socket_path().parent_path(), folder);
        const struct stat dir_st = status_of(folder);
        EXPECT_TRUE(S_ISDIR(dir_st.st_mode));
        EXPECT_EQ(dir_st.st_mode & 0777, 0700u);
        EXPECT_EQ(dir_st.st_uid, ::getuid());
        const struct stat socket_st = status_of(window.socket_path());
        EXPECT_TRUE(S_ISSOCK(socket_st.st_mode));
        EXPECT_EQ(socket_st.st_mode & 077, 0u);
        EXPECT_EQ(socket_st.st_uid, ::getuid());
    }
}

// A socket folder that is a link or no folder at all is not used: the window
// works alone and says so to its caller.
TEST(SingleWindow, ListeningFailsWhereTheFolderCannotBeTheUsersAlone) {
    test::TempDir dir;
    fs::create_directories(dir / "shared");
    fs::create_directories(dir / "link_run");
    fs::create_symlink(dir / "shared", dir / "link_run" / "tavrin");
    test::write_file(dir / "file_run" / "tavrin");
    for (const char* runtime : {"link_run", "file_run"}) {
        SCOPED_TRACE(runtime);
        const test::ScopedEnv env("XDG_RUNTIME_DIR", (dir / runtime).string());
        const Paths paths = make_paths(dir / "lib", dir / "lib");
        fs::create_directories(paths.BASE_DIR);
        SingleWindow window(paths);
        ASSERT_EQ(window.claim(), SingleWindow::Claim::Owner);
        EXPECT_FALSE(window.listen([](const std::vector<fs::path>&) {}));
    }
    EXPECT_TRUE(fs::is_empty(dir / "shared"));
}

TEST(SingleWindow, PathsGoOnlyToAWindowOfTheSameUser) {
    test::TempDir dir;
    const test::ScopedEnv env("XDG_RUNTIME_DIR", dir.path().string());
    const Paths paths = make_paths(dir / "lib", dir / "lib");
    fs::create_directories(paths.BASE_DIR);
    const std::vector<fs::path> given{"/games/doom.zip", "/games/keen folder"};

    // The window open on the library takes them through the system's own
    // check of who listens.
    std::vector<fs::path> taken;
    SingleWindow window(paths);
    ASSERT_EQ(window.claim(), SingleWindow::Claim::Owner);
    ASSERT_TRUE(window.listen([&](const std::vector<fs::path>& handed) { taken = handed; }));
    SingleWindow later(paths);
    EXPECT_EQ(later.claim(), SingleWindow::Claim::HeldElsewhere);
    EXPECT_EQ(hand_over_from_thread(later, given), SingleWindow::HandOver::Taken);
    EXPECT_EQ(taken, given);

    // A start that finds another user's program there sends it nothing.
    const Stranger stranger(window.socket_path());
    ASSERT_TRUE(stranger.listening);
    const SingleWindow wary(paths, another_user());
    EXPECT_EQ(wary.hand_over(given, TIMEOUT_MS), SingleWindow::HandOver::OtherUser);
    EXPECT_EQ(stranger.received(), "") << "nothing was sent";
}

// A deep folder of the user's files and no runtime folder: the socket's
// path would not fit in its address, yet the window listens and a later
// start hands its paths over.
TEST(SingleWindow, AWindowOnADeepFolderIsReachedAllTheSame) {
    test::TempDir dir;
    const test::ScopedEnv env("XDG_RUNTIME_DIR", std::nullopt);
    const Paths paths = make_paths(dir / std::string(100, 'd') / "tavrin", dir / "share");
    fs::create_directories(paths.BASE_DIR);
    std::vector<fs::path> taken;
    SingleWindow window(paths);
    ASSERT_EQ(window.claim(), SingleWindow::Claim::Owner);
    ASSERT_TRUE(window.listen([&](const std::vector<fs::path>& handed) { taken = handed; }));
    const struct stat dir_st = status_of(window.socket_path().parent_path());
    EXPECT_EQ(dir_st.st_mode & 0777, 0700u);
    EXPECT_EQ(dir_st.st_uid, ::getuid());
    SingleWindow later(paths);
    EXPECT_EQ(later.claim(), SingleWindow::Claim::HeldElsewhere);
    EXPECT_EQ(hand_over_from_thread(later, {"/games/doom.zip"}), SingleWindow::HandOver::Taken);
    EXPECT_EQ(taken, std::vector<fs::path>{"/games/doom.zip"});
}

// The window, too, takes nothing from a program of another user.
TEST(SingleWindow, TheWindowRefusesAStartOfAnotherUser) {
    test::TempDir dir;
    const test::ScopedEnv env("XDG_RUNTIME_DIR", dir.path().string());
    const Paths paths = make_paths(dir / "lib", dir / "lib");
    fs::create_directories(paths.BASE_DIR);
    bool called = false;
    SingleWindow window(paths, another_user());
    ASSERT_EQ(window.claim(), SingleWindow::Claim::Owner);
    ASSERT_TRUE(window.listen([&](const std::vector<fs::path>&) { called = true; }));
    const SingleWindow later(paths);
    EXPECT_EQ(hand_over_from_thread(later, {"/games/doom.zip"}), SingleWindow::HandOver::NoAnswer);
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace tavrin
