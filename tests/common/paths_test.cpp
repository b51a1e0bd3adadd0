/*
 * These tests follow the program's file locations from the executable's link, the environment and
 * the account record to the finished set of paths. A build layout and a link first give the base
 * and asset folders, make_paths derives the locations from those two, and later tests use the
 * result to create the base folder, name the window socket and choose the games database. Tests
 * that depend on environment variables change them through ScopedEnv, which puts the old values
 * back at the end of its scope. The last two run the companion tool as a separate process and
 * compare its output with the same rules.
 */
#include "common/paths.h"

#include <pwd.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "common/json.h"
#include "common/process.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// The two roots differ here so that a location built on the wrong one fails. The shipped games
// database lies under the second root and the user's own under the first, although both files have
// the same name.
TEST(Paths, EveryLocationDerivesFromTheTwoRootFolders) {
    const Paths p = make_paths("/opt/tavrin", "/opt/tavrin/data");
    const std::pair<fs::path, const char*> cases[] = {
        {p.GAMES_DIR, "/opt/tavrin/games"},
        {p.CONTROLLER_MAPS_DIR, "/opt/tavrin/controller_maps"},
        {p.LIBRARY_FILE, "/opt/tavrin/library.json"},
        {p.RUNS_DIR, "/opt/tavrin/runs"},
        {p.TOOLS_DIR, "/opt/tavrin/tools"},
        {p.TOOLS_7ZA, "/opt/tavrin/tools/7za"},
        {p.TOOLS_UNRAR, "/opt/tavrin/tools/rarlinux-x64-722/rar/unrar"},
        {p.DOSBOX_LINUX_PATH,
         "/opt/tavrin/dosbox-staging-linux-x86_64-v0.82.2/dosbox-staging-linux-x86_64-0.82.2-5e2ba/dosbox"},
        {p.DOSBOX_WIN_PATH, "/nonexistent"},
        {p.BUNDLED_MAPPERS_DIR, "/opt/tavrin/dosbox/resources/mapperfiles"},
        {p.LOGO_FILE, "/opt/tavrin/data/logo.png"},
        {p.ICON_FILE, "/opt/tavrin/data/icon.ico"},
        {p.EXODOS_FILE, "/opt/tavrin/data/master_games.json"},
        {p.USER_EXODOS_FILE, "/opt/tavrin/master_games.json"},
        {p.DOSBOX_CONF, "/opt/tavrin/data/dosbox.conf"},
        {p.LOCK_FILE, "/opt/tavrin/tavrin.lock"},
        {p.CAPTURES_DIR, "/opt/tavrin/captures"},
        {p.WINDOW_FILE, "/opt/tavrin/window.json"},
    };
    for (const auto& [actual, expected] : cases) {
        EXPECT_EQ(actual, fs::path(expected));
    }
}

// The program's folder comes from the link naming the executable; when that
// cannot be read, there is no folder at all rather than the working folder.
TEST(Paths, TheProgramFolderComesFromTheExecutablesLinkOrNowhere) {
    test::TempDir dir;
    // The target need not exist: the folder is the parent of the path written in the link, here
    // /opt/tavrin.
    fs::create_symlink("/opt/tavrin/tavrin_linux", dir / "absolute");
    // A relative target could only be completed from some other folder, so it must count as no
    // answer.
    fs::create_symlink("tavrin/tavrin_linux", dir / "relative");
    test::write_file(dir / "not_a_link");

    // With the default layout both roots are the executable's own folder.
    const ProgramPaths found = paths_for_executable(BuildLayout{}, dir / "absolute");
    ASSERT_TRUE(found.paths);
    EXPECT_EQ(found.paths->BASE_DIR, fs::path("/opt/tavrin"));
    EXPECT_EQ(found.paths->ASSET_DIR, fs::path("/opt/tavrin"));
    EXPECT_EQ(found.paths->LIBRARY_FILE, fs::path("/opt/tavrin/library.json"));
    for (const char* link : {"missing", "not_a_link", "relative"}) {
        EXPECT_FALSE(executable_dir(dir / link)) << link;
        const ProgramPaths none = paths_for_executable(BuildLayout{}, dir / link);
        EXPECT_FALSE(none.paths) << link;
        EXPECT_EQ(none.problem, NO_PROGRAM_FOLDER_MESSAGE) << link;
    }
    // The running program does know its folder.
    EXPECT_EQ(executable_dir(), fs::canonical("/proc/self/exe").parent_path());
}

// Sets an environment variable (or unsets it, for nothing) for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before the variable changes, because the pointer from getenv may
        // not survive the setenv that follows.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        // A null value unsets the variable, which differs from setting it to an empty text. setenv
        // copies the value, so the caller's buffer may be a temporary.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // An empty old_ means the variable was not set before. One that was set to an empty text still
    // holds a string here and is restored as empty, not removed.
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    // A copy would restore the variable a second time, possibly after another scope had changed
    // it.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Not a copy: the name must outlive this object, as the string literals used here do.
    const char* name_;
    std::optional<std::string> old_;
};

// An empty or relative XDG_DATA_HOME counts as unset and HOME is tried next. A relative HOME is
// refused as well, so the last row has no folder at all instead of one that depends on the working
// folder.
TEST(Paths, TheUsersDataFolderFollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg_data_home;
        const char* home;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"/x/data", "/home/ann", "/x/data/tavrin"},
        {"/x/data/", "/home/ann", "/x/data/tavrin"},
        {nullptr, "/home/ann", "/home/ann/.local/share/tavrin"},
        {"", "/home/ann", "/home/ann/.local/share/tavrin"},
        {"relative/data", "/home/ann", "/home/ann/.local/share/tavrin"},
        {nullptr, nullptr, std::nullopt},
        {"relative/data", "relative/home", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(user_data_dir(c.xdg_data_home, c.home), c.expected)
            << (c.xdg_data_home ? c.xdg_data_home : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

TEST(Paths, WithoutHomeTheUsersAccountNamesItsHomeFolder) {
    // Both variables must be gone, since either one would answer before the account record is
    // asked.
    const ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    const ScopedEnv home("HOME", nullptr);
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(current_user_data_dir(), fs::path(account->pw_dir) / ".local" / "share" / "tavrin");
}

// An installed program keeps the user's files in the user's data folder and
// reads its assets from the package's; the folder build keeps both beside
// itself, whatever the environment says.
TEST(Paths, HowTheProgramWasBuiltDecidesWhereTheUsersFilesGo) {
    test::TempDir dir;
    fs::create_symlink("/usr/lib/tavrin/tavrin", dir / "installed");
    fs::create_symlink("/opt/games/tavrin_linux/tavrin_linux", dir / "portable");
    const ScopedEnv xdg("XDG_DATA_HOME", (dir / "data").c_str());
    // The asset folder is given relative to the program's folder: /usr/lib/tavrin with
    // ../../share/tavrin comes out as /usr/share/tavrin, without the dots.
    const BuildLayout installed{DataFolder::PerUser, "../../share/tavrin"};

    const ProgramPaths in_data = paths_for_executable(installed, dir / "installed");
    ASSERT_TRUE(in_data.paths);
    const fs::path user = dir / "data" / "tavrin";
    EXPECT_EQ(in_data.paths->BASE_DIR, user);
    EXPECT_EQ(in_data.paths->LIBRARY_FILE, user / "library.json");
    EXPECT_EQ(in_data.paths->GAMES_DIR, user / "games");
    EXPECT_EQ(in_data.paths->CONTROLLER_MAPS_DIR, user / "controller_maps");
    EXPECT_EQ(in_data.paths->TOOLS_7ZA, user / "tools" / "7za");
    // The DOSBox program lies two folders below the base, so the third parent is the base itself.
    EXPECT_EQ(in_data.paths->DOSBOX_LINUX_PATH.parent_path().parent_path().parent_path(), user);
    EXPECT_EQ(in_data.paths->LOCK_FILE, user / "tavrin.lock");
    EXPECT_EQ(in_data.paths->ASSET_DIR, fs::path("/usr/share/tavrin"));
    EXPECT_EQ(in_data.paths->EXODOS_FILE, fs::path("/usr/share/tavrin/master_games.json"));

    // XDG_DATA_HOME is still set at this point, so this also shows that the default layout ignores
    // it.
    const ProgramPaths beside = paths_for_executable(BuildLayout{}, dir / "portable");
    ASSERT_TRUE(beside.paths);
    EXPECT_EQ(beside.paths->BASE_DIR, fs::path("/opt/games/tavrin_linux"));
    EXPECT_EQ(beside.paths->ASSET_DIR, fs::path("/opt/games/tavrin_linux"));
}

// make_base_dir returns nothing on success and a message for the user on failure. Calling it again
// on an existing folder is a success too.
TEST(Paths, TheUsersFolderIsMadeOnFirstUseAndPrivate) {
    test::TempDir dir;
    const Paths nested = make_paths(dir / "home" / ".local" / "share" / "tavrin", dir / "assets");
    EXPECT_EQ(make_base_dir(nested), std::nullopt);
    // The parents created on the way must be as private as the last folder, not just the base.
    for (const fs::path& made : {dir / "home", dir / "home" / ".local", nested.BASE_DIR}) {
        ASSERT_TRUE(fs::is_directory(made)) << made;
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << made;
    }
    // A folder that is there keeps its permissions.
    fs::permissions(nested.BASE_DIR, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_EQ(make_base_dir(nested), std::nullopt);
    EXPECT_EQ(fs::status(nested.BASE_DIR).permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);

    test::write_file(dir / "file");
    // The parent is a plain file, so the folder cannot be created. Only the path is looked for in
    // the message, not its whole wording.
    const std::optional<std::string> blocked = make_base_dir(make_paths(dir / "file" / "tavrin", dir.path()));
    ASSERT_TRUE(blocked);
    EXPECT_NE(blocked->find((dir / "file" / "tavrin").string()), std::string::npos) << *blocked;
    // Here the base path itself exists but is a file, which has a message of its own.
    EXPECT_EQ(make_base_dir(make_paths(dir / "file", dir.path())),
              "Tavrin cannot keep your library and games in " + (dir / "file").string() +
                  ": it is not a folder. Tavrin stops.");
}

// Every spelling of one library meets the same window, another library does
// not; the socket lies in the user's runtime folder, or in the folder of the
// user's files when there is none.
TEST(Paths, TheWindowSocketIsNamedAfterTheLibrarysFolder) {
    test::TempDir dir;
    fs::create_directories(dir / "lib");
    fs::create_symlink(dir / "lib", dir / "link");
    {
        // The calls in this block pass no runtime folder, so the variable decides. The calls after
        // the block pass one explicitly.
        const ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/1000");
        const fs::path socket = window_socket_path(make_paths(dir / "lib", dir.path()));
        EXPECT_EQ(socket.parent_path(), fs::path("/run/user/1000/tavrin"));
        EXPECT_EQ(window_socket_path(make_paths(dir / "link", dir.path())), socket);
        EXPECT_EQ(window_socket_path(make_paths(dir / "lib" / ".", dir.path())), socket);
        // This folder does not exist, yet it must still get a socket name of its own.
        EXPECT_NE(window_socket_path(make_paths(dir / "other", dir.path())), socket);
        EXPECT_EQ(socket.filename().string().rfind("library-", 0), 0u) << socket;
    }
    const Paths paths = make_paths(dir / "lib", dir.path());
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile. Null, empty and relative runtime folders are all treated as none.
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
        EXPECT_EQ(window_socket_path(paths, runtime).parent_path(), dir / "lib" / "sockets")
            << (runtime ? runtime : "(unset)");
    }
    EXPECT_EQ(window_socket_path(paths, "/run/user/7/").parent_path(), fs::path("/run/user/7/tavrin"));
}

// A socket's address holds about a hundred bytes: from a deep home folder, or
// a long runtime folder, the socket goes to a short folder of the user's own.
TEST(Paths, TheWindowSocketAlwaysFitsInASocketAddress) {
    // This is 96 characters; with /.local/share/tavrin it reaches 116, beyond the 108 bytes Linux
    // gives a socket address, even before the socket's name.
    const std::string deep = "/home/" + std::string(90, 'a');
    // This is 95 characters; /tavrin/ and the library- prefix already bring it to 111.
    const std::string deep_runtime = "/run/user/1000/" + std::string(80, 'x');
    // The user id keeps the folders of different users apart in the shared /tmp.
    const fs::path short_folder = "/tmp/tavrin-" + std::to_string(::getuid());
    const struct {
        const char* what;
        fs::path base;
        const char* runtime;
        fs::path folder;
    } cases[] = {
        {"a deep folder of the user's files", deep + "/.local/share/tavrin", nullptr, short_folder},
        {"a deep runtime folder", "/home/me/.local/share/tavrin", deep_runtime.c_str(), short_folder},
        {"the runtime folder, when the socket fits there", deep, "/run/user/1000", "/run/user/1000/tavrin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path socket = window_socket_path(make_paths(c.base, c.base), c.runtime);
        EXPECT_EQ(socket.parent_path(), c.folder);
        // Strictly less, which leaves room for the terminating NUL byte.
        EXPECT_LT(socket.native().size(), sizeof(sockaddr_un::sun_path));
    }
}

// A games database the user put in their own folder is read before the
// shipped sample, from the moment it is there.
TEST(Paths, TheUsersOwnGamesDatabaseWins) {
    test::TempDir dir;
    // The same Paths value serves every lookup below, so the choice must come from the disk at
    // each call.
    const Paths paths = make_paths(dir / "data", dir / "share");
    test::write_file(paths.EXODOS_FILE, R"({"games": {}})");
    EXPECT_EQ(games_database(paths), paths.EXODOS_FILE);
    // A check for mere existence would take this folder for the user's database.
    fs::create_directories(paths.USER_EXODOS_FILE);
    EXPECT_EQ(games_database(paths), paths.EXODOS_FILE) << "a folder of that name is no database";
    // The folder has to go first, because a file cannot be written under the name of an existing
    // folder.
    fs::remove(paths.USER_EXODOS_FILE);
    test::write_file(paths.USER_EXODOS_FILE, R"({"games": {}})");
    EXPECT_EQ(games_database(paths), paths.USER_EXODOS_FILE);
}

TEST(Paths, TheProgramFindsItsFilesWhateverTheWorkingFolder) {
    // The companion tool reads the shipped database beside itself.
    test::TempDir dir;
    // The shell has already changed to / when it opens this file, so the path must not depend on
    // the working folder.
    const std::string out = (dir / "out.json").string();
    ASSERT_EQ(test::shell("cd / && " + test::shell_quote(TAVRIN_INSPECT) + " lookup doom > " + test::shell_quote(out)),
              0);
    EXPECT_NE(test::read_file(out).find("\"key\": \"doom\""), std::string::npos);
}

// The companion tool prints every location as the program finds them.
TEST(Paths, TheCompanionToolPrintsEveryLocation) {
    const ProcessResult out = run_process({TAVRIN_INSPECT, "paths"}, ProcessIo::Capture);
    ASSERT_TRUE(out.succeeded()) << out.err;
    const Json doc = Json::parse(out.out);
    // The link in /proc names the executable by its resolved path, so the expected folder is
    // resolved too; otherwise a build folder reached through a link would not match.
    const fs::path dist = fs::canonical(TAVRIN_DIST_DIR);
    EXPECT_EQ(doc["data_folder"], "beside-program");
    EXPECT_EQ(doc["PROGRAM_DIR"], dist.string());
    // The names come from the same walk over the locations, so one added there is checked here
    // without another row.
    for_each_location(make_paths(dist, dist), [&](const char* name, const fs::path& location) {
        EXPECT_EQ(doc[name], location.string()) << name;
    });
    EXPECT_EQ(doc["DOSBOX_BINS"], Json::array({"dosbox-staging", "dosbox"}));
    // Both roots are the same folder here, so the user's database and the shipped one are the same
    // file.
    EXPECT_EQ(doc["GAMES_DATABASE"], (dist / "master_games.json").string());
    EXPECT_EQ(doc["WINDOW_SOCKET"], window_socket_path(make_paths(dist, dist)).string());
}

}  // namespace
}  // namespace tavrin
