// The programs as a user starts them, each in a process of its own on Qt's
// offscreen platform: the installed build put in place by `cmake --install`,
// and the folder build.
#include <signal.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <algorithm>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "common/json.h"
#include "common/paths.h"
#include "common/process.h"
#include "support/archive_builder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Processes and slow machines: generous, and only ever waited for a condition.
constexpr int PROCESS_TIMEOUT_MS = 120000;

// Every file and folder under a folder, by path.
std::set<fs::path> tree(const fs::path& root) {
    std::set<fs::path> out;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        out.insert(item.path());
    }
    return out;
}

class ProgramRuns : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path home = dir / "home";
    fs::path xdg = dir / "xdg";
    fs::path runtime = dir / "runtime";
    bool with_runtime = true;  // XDG_RUNTIME_DIR is set
    std::vector<std::unique_ptr<QProcess>> started;

    void SetUp() override {
        fs::create_directories(home);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }

    void TearDown() override {
        for (const auto& process : started) {
            process->kill();
            process->waitForFinished(PROCESS_TIMEOUT_MS);
        }
    }

    // The environment of a user whose home is in the test's folder.
    QProcessEnvironment user_env(bool with_xdg) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(home.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (with_runtime) {
            env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        } else {
            env.remove("XDG_RUNTIME_DIR");
        }
        if (with_xdg) {
            env.insert("XDG_DATA_HOME", QString::fromStdString(xdg.string()));
        } else {
            env.remove("XDG_DATA_HOME");
        }
        return env;
    }

    QProcess& start(const fs::path& program, const std::vector<fs::path>& args, bool with_xdg = true) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(user_env(with_xdg));
        process->setWorkingDirectory(QString::fromStdString(dir.path().string()));
        QStringList list;
        for (const fs::path& arg : args) {
            list << QString::fromStdString(arg.string());
        }
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QString::fromStdString(program.string()), list);
        EXPECT_TRUE(process->waitForStarted(PROCESS_TIMEOUT_MS)) << program;
        started.push_back(std::move(process));
        return *started.back();
    }

    // `tavrin_inspect paths` of a program folder, as that user.
    Json inspect_paths(const fs::path& inspect, bool with_xdg) const { return inspect_json(inspect, {"paths"}, with_xdg); }

    // What the companion tool prints for `args`, as that user.
    Json inspect_json(const fs::path& inspect, const QStringList& args, bool with_xdg) const {
        QProcess process;
        process.setProcessEnvironment(user_env(with_xdg));
        process.start(QString::fromStdString(inspect.string()), args);
        EXPECT_TRUE(process.waitForFinished(PROCESS_TIMEOUT_MS));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return Json::parse(process.readAllStandardOutput().toStdString(), nullptr, false);
    }

    fs::path game_archive(const std::string& name) const {
        const fs::path archive = dir / "downloads" / (name + ".zip");
        fs::create_directories(archive.parent_path());
        test::write_archive(archive, test::ArchiveKind::Zip, {test::file_member("GAME/" + name + ".EXE", "MZ")});
        return archive;
    }

    // Waits until the library file of `base` names the archive.
    static bool wait_for_import(const fs::path& base, const std::string& archive_name) {
        return QTest::qWaitFor(
            [&] {
                const std::string library = test::read_file(base / "library.json");
                return library.find("\"" + archive_name + "\"") != std::string::npos;
            },
            PROCESS_TIMEOUT_MS);
    }

    // The installed layout under a root folder of the test's own.
    fs::path install() const {
        const fs::path root = dir / "root";
        const std::string command = "DESTDIR=" + test::shell_quote(root.string()) + " " +
                                    test::shell_quote(TAVRIN_CMAKE) + " --install " +
                                    test::shell_quote(TAVRIN_BINARY_DIR) + " --prefix /usr >/dev/null";
        EXPECT_EQ(test::shell(command), 0);
        return root;
    }

    // A copy of the folder build without what a run left in it, so that the
    // build's own folder stays clean.
    fs::path folder_build() const {
        const fs::path folder = dir / "tavrin_linux";
        fs::copy(TAVRIN_DIST_DIR, folder, fs::copy_options::recursive);
        for (const char* leftover : {"library.json", "games", "controller_maps", "tavrin.lock", "window.json"}) {
            fs::remove_all(folder / leftover);
        }
        return folder;
    }
};

TEST_F(ProgramRuns, TheInstalledProgramKeepsTheUsersFilesInTheirDataFolder) {
    const fs::path root = install();
    const fs::path share = root / "usr" / "share" / "tavrin";
    const fs::path lib = root / "usr" / "lib" / "tavrin";

    // Without XDG_DATA_HOME the data folder is in the home folder.
    const Json by_home = inspect_paths(lib / "tavrin_inspect", false);
    EXPECT_EQ(by_home["data_folder"], "per-user");
    EXPECT_EQ(by_home["BASE_DIR"], (home / ".local" / "share" / "tavrin").string());
    EXPECT_EQ(by_home["LIBRARY_FILE"], (home / ".local" / "share" / "tavrin" / "library.json").string());
    EXPECT_EQ(by_home["ASSET_DIR"], share.string());
    EXPECT_EQ(by_home["PROGRAM_DIR"], lib.string());

    const Json by_xdg = inspect_paths(lib / "tavrin_inspect", true);
    const fs::path data = xdg / "tavrin";
    EXPECT_EQ(by_xdg["BASE_DIR"], data.string());
    EXPECT_EQ(by_xdg["GAMES_DIR"], (data / "games").string());
    EXPECT_EQ(by_xdg["CONTROLLER_MAPS_DIR"], (data / "controller_maps").string());
    EXPECT_EQ(by_xdg["TOOLS_DIR"], (data / "tools").string());
    EXPECT_EQ(by_xdg["EXODOS_FILE"], (share / "master_games.json").string());
    EXPECT_EQ(by_xdg["DOSBOX_CONF"], (share / "dosbox.conf").string());

    // The command on the search path, given an archive as the desktop entry
    // gives it.
    const std::set<fs::path> installed = tree(root);
    const fs::path archive = game_archive("doom");
    start(root / "usr" / "bin" / "tavrin", {archive});
    ASSERT_TRUE(wait_for_import(data, "doom.zip"));
    EXPECT_TRUE(fs::is_regular_file(data / "games" / "doom" / "GAME" / "doom.EXE"));
    EXPECT_EQ(tree(root), installed) << "nothing is written next to the program";
    EXPECT_FALSE(fs::exists(home / ".local")) << "XDG_DATA_HOME holds the data folder";
}

// A user installs the full games database in their own data folder: the
// installed program reads it before the shipped sample, no root needed.
TEST_F(ProgramRuns, TheGamesDatabaseInTheUsersFolderWins) {
    const fs::path root = install();
    const fs::path inspect = root / "usr" / "lib" / "tavrin" / "tavrin_inspect";
    const fs::path own = xdg / "tavrin" / "master_games.json";
    EXPECT_EQ(inspect_paths(inspect, true)["GAMES_DATABASE"],
              (root / "usr" / "share" / "tavrin" / "master_games.json").string());
    EXPECT_EQ(inspect_json(inspect, {"lookup", "Zork Zero Full"}, true), Json(nullptr));

    test::write_file(own, R"j({"games": {"zorkzerofull": {"title": "Zork Zero (full database)"}}})j");
    EXPECT_EQ(inspect_paths(inspect, true)["GAMES_DATABASE"], own.string());
    EXPECT_EQ(inspect_json(inspect, {"lookup", "Zork Zero Full"}, true)["record"]["title"], "Zork Zero (full database)");
}

TEST_F(ProgramRuns, TheFolderBuildStillKeepsEverythingBesideItself) {
    const fs::path folder = folder_build();

    const Json paths = inspect_paths(folder / "tavrin_inspect", true);
    EXPECT_EQ(paths["data_folder"], "beside-program");
    EXPECT_EQ(paths["BASE_DIR"], folder.string());
    EXPECT_EQ(paths["ASSET_DIR"], folder.string());

    start(folder / "tavrin_linux", {game_archive("keen")});
    ASSERT_TRUE(wait_for_import(folder, "keen.zip"));
    EXPECT_TRUE(fs::is_directory(folder / "games" / "keen"));
    EXPECT_FALSE(fs::exists(xdg / "tavrin"));
    EXPECT_FALSE(fs::exists(home / ".local" / "share" / "tavrin"));
}

// The window comes up and imports without SDL: it is loaded only to read a
// pad. The libraries the running program has mapped show it.
TEST_F(ProgramRuns, TheWindowStartsWithoutLoadingSdl) {
    const fs::path folder = folder_build();
    QProcess& program = start(folder / "tavrin_linux", {game_archive("keen")});
    ASSERT_TRUE(wait_for_import(folder, "keen.zip"));
    const std::string maps = test::read_file(fs::path("/proc") / std::to_string(program.processId()) / "maps");
    EXPECT_NE(maps.find("libQt6Widgets.so"), std::string::npos) << maps;
    EXPECT_EQ(maps.find("libSDL2"), std::string::npos) << maps;
}

// Two starts on one library: the later one hands its archive to the window
// open on it and ends; after the first is killed, its lock is taken over.
TEST_F(ProgramRuns, OneWindowPerLibrary) {
    const fs::path root = install();
    const fs::path program = root / "usr" / "bin" / "tavrin";
    const fs::path data = xdg / "tavrin";

    QProcess& first = start(program, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(data / "tavrin.lock"); }, PROCESS_TIMEOUT_MS));
    // The window listens in a folder of the user's runtime folder that only
    // the user may enter.
    const fs::path sockets = runtime / "tavrin";
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::is_directory(sockets) && !fs::is_empty(sockets); },
                                PROCESS_TIMEOUT_MS));
    EXPECT_EQ(fs::status(sockets).permissions(), fs::perms::owner_all);
    QProcess& second = start(program, {game_archive("doom")});
    ASSERT_TRUE(second.waitForFinished(PROCESS_TIMEOUT_MS));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(wait_for_import(data, "doom.zip"));
    EXPECT_EQ(first.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
    ASSERT_TRUE(first.waitForFinished(PROCESS_TIMEOUT_MS));
    ASSERT_TRUE(fs::exists(data / "tavrin.lock")) << "a killed program leaves its lock behind";

    QProcess& third = start(program, {});
    const std::string third_pid = std::to_string(third.processId());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::read_file(data / "tavrin.lock").rfind(third_pid + "\n", 0) == 0; }, PROCESS_TIMEOUT_MS));
    QProcess& fourth = start(program, {game_archive("keen")});
    ASSERT_TRUE(fourth.waitForFinished(PROCESS_TIMEOUT_MS));
    EXPECT_EQ(fourth.exitCode(), 0);
    ASSERT_TRUE(wait_for_import(data, "keen.zip"));
    EXPECT_EQ(third.state(), QProcess::Running);
}

// Without a runtime folder the socket would lie in the folder of the user's
// files, whose path may be too long for a socket's address.
TEST_F(ProgramRuns, ALaterStartReachesTheWindowFromADeepHomeFolderWithoutARuntimeFolder) {
    home = dir / std::string(100, 'h');
    fs::create_directories(home);
    with_runtime = false;
    const fs::path program = install() / "usr" / "bin" / "tavrin";
    const fs::path data = home / ".local" / "share" / "tavrin";

    QProcess& first = start(program, {}, false);
    const fs::path socket = window_socket_path(make_paths(data, data), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(socket); }, PROCESS_TIMEOUT_MS)) << socket;
    QProcess& second = start(program, {game_archive("doom")}, false);
    ASSERT_TRUE(second.waitForFinished(PROCESS_TIMEOUT_MS));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(wait_for_import(data, "doom.zip"));
    EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace
}  // namespace tavrin
