/*
 * Runs whole starts of the application inside the test process and checks how they end: with a
 * program whose window is up, or with no program, exit code 1 and an error box. What a start is
 * given is the folders it works in (or none, with a message), the paths from the command line and
 * a scripted platform, which records the message boxes for the tests to read. The last two tests
 * turn on the library's lock: the first holder keeps the library, and a later start that cannot
 * reach it must stop.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLockFile>
#include <QSettings>
#include <QWidget>
#include <algorithm>

#include "launch/run_config.h"
#include "support/archive_builder.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Qt lists hidden top-level widgets too, so each is asked whether it is visible; with no widgets
// at all the answer is true.
bool no_window_visible() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); });
}

TEST(Startup, WithoutItsOwnFolderTheProgramSaysSoAndOpensNoWindow) {
    test::ScriptedPlatform platform;
    const Started started = start_app({std::nullopt, NO_PROGRAM_FOLDER_MESSAGE}, {}, platform);
    EXPECT_FALSE(started.program);
    EXPECT_EQ(started.exit_code, 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "error");
    EXPECT_EQ(platform.messages[0].title, "Tavrin");
    // The text is written out instead of taken from NO_PROGRAM_FOLDER_MESSAGE, so a change to that
    // constant fails here.
    EXPECT_EQ(platform.messages[0].text,
              "Tavrin cannot tell which folder it runs from, so it cannot find its library, its games or its own "
              "files. Tavrin stops.");
    EXPECT_TRUE(no_window_visible());
}

TEST(Startup, WithItsFolderTheMainWindowComesUp) {
    test::TempDir dir;
    // Written before the start, so that the one game counted below can only have come from reading
    // this file.
    test::write_file(dir / "library.json", R"([{"id": "a", "name": "Doom"}])");
    test::ScriptedPlatform platform;
    const Started started = start_app({make_paths(dir.path(), dir.path()), {}}, {}, platform);
    ASSERT_TRUE(started.program);
    EXPECT_TRUE(started.program->window->root()->isVisible());
    EXPECT_EQ(started.program->library.games().size(), 1u);
    EXPECT_TRUE(platform.messages.empty());
    // What the toolkit keeps of its own (the file chooser's history) stays
    // in the folder of the user's files.
    EXPECT_EQ(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName().toStdString(),
              (dir / "toolkit" / "QtProject.conf").string());
}

// The program ended during a run (its process gone without any clean-up):
// the next start removes the run's files before the window comes up.
TEST(Startup, RemovesWhatARunCutShortLeftBehind) {
    test::TempDir dir;
    const Paths paths = make_paths(dir.path(), dir.path());
    // The child must leave inside its branch: past it, it would run the rest of the test as a
    // second copy of the process.
    const pid_t child = ::fork();
    if (child == 0) {
        const RunConfFile conf(paths.RUNS_DIR, "[dosbox]\n");
        ::_exit(0);  // no destructor runs, as when the program is killed
    }
    // A failed fork gives -1, which waitpid would take to mean any child.
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    // Without this check the test would pass even if the child had left nothing to remove.
    ASSERT_FALSE(std::filesystem::is_empty(paths.RUNS_DIR));

    test::ScriptedPlatform platform;
    const Started started = start_app({paths, {}}, {}, platform);
    ASSERT_TRUE(started.program);
    EXPECT_TRUE(std::filesystem::is_empty(paths.RUNS_DIR));
}

TEST(Startup, AMissingFolderForTheUsersFilesIsMadeAndAnImpossibleOneStopsTheProgram) {
    test::TempDir dir;
    test::ScriptedPlatform platform;
    // No folder below the temporary one exists yet, so the start has to make the whole chain, from
    // home down to tavrin.
    const Paths fresh = make_paths(dir / "home" / ".local" / "share" / "tavrin", dir / "assets");
    const Started started = start_app({fresh, {}}, {}, platform);
    ASSERT_TRUE(started.program);
    EXPECT_TRUE(fs::is_directory(fresh.BASE_DIR));
    EXPECT_TRUE(fs::exists(fresh.LOCK_FILE));

    // A plain file in the folder's place stops even root, which missing permissions would not.
    test::write_file(dir / "file");
    const Started blocked = start_app({make_paths(dir / "file", dir / "assets"), {}}, {}, platform);
    EXPECT_FALSE(blocked.program);
    EXPECT_EQ(blocked.exit_code, 1);
    // Both starts share this platform, so a count of one also shows that the first start raised no
    // message.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              QString::fromStdString("Tavrin cannot keep your library and games in " + (dir / "file").string() +
                                     ": it is not a folder. Tavrin stops."));
}

TEST(Startup, PathsOnTheCommandLineAreImportedAndTheRestNamedInAnErrorBox) {
    test::TempDir dir;
    const fs::path archive = dir / "in" / "doom.zip";
    fs::create_directories(archive.parent_path());
    test::write_archive(archive, test::ArchiveKind::Zip, {test::file_member("DOOM/DOOM.EXE", "MZ")});
    const fs::path text = dir / "in" / "readme.txt";
    test::write_file(text, "hello");
    const fs::path missing = dir / "in" / "keen.zip";

    test::ScriptedPlatform platform;
    const Paths paths = make_paths(dir / "base", dir / "base");
    // The good archive stands between two bad paths: neither the failure before it nor the one
    // after may keep it from being imported.
    const Started started = start_app({paths, {}}, {missing, archive, text}, platform);
    ASSERT_TRUE(started.program);
    // The import may still be going on when start_app returns, so the game is waited for before
    // its files are looked at.
    ASSERT_TRUE(test::wait_until([&] { return started.program->library.games().size() == 1; }));
    // The archive's name without its ending gives the game's folder and the paths inside are kept:
    // DOOM/DOOM.EXE from doom.zip lands in doom/DOOM/DOOM.EXE.
    EXPECT_TRUE(fs::is_regular_file(paths.GAMES_DIR / "doom" / "DOOM" / "DOOM.EXE"));
    EXPECT_NE(test::read_file(paths.LIBRARY_FILE).find("doom.zip"), std::string::npos);
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_EQ(platform.messages[0].kind, "error");
    EXPECT_EQ(platform.messages[0].title, "Cannot Import");
    // One box names both bad paths in the order given, each with its own reason and a blank line
    // between them.
    EXPECT_EQ(platform.messages[0].text,
              QString::fromStdString(missing.string() + "\nThere is no such file or folder.\n\n" + text.string() +
                                     "\nThis is neither an archive Tavrin can unpack nor a folder."));
}

// A program that holds the library's lock but never answers: the later start
// says so and opens no second window on the library.
TEST(Startup, WhenTheOpenWindowDoesNotAnswerTheLaterStartStopsWithAnErrorBox) {
    test::TempDir dir;
    const Paths paths = make_paths(dir.path(), dir.path());
    // This test process is alive, so its lock does not count as stale and a second attempt fails,
    // even from the same process; nothing here listens for the later start.
    QLockFile held(QString::fromStdString(paths.LOCK_FILE.string()));
    ASSERT_TRUE(held.tryLock(0));

    test::ScriptedPlatform platform;
    const Started started = start_app({paths, {}}, {dir / "doom.zip"}, platform, 300);
    EXPECT_FALSE(started.program);
    EXPECT_EQ(started.exit_code, 1);
    EXPECT_TRUE(no_window_visible());
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "error");
    EXPECT_EQ(platform.messages[0].text,
              QString::fromStdString("Tavrin is already open on your library (" + dir.path().string() +
                                     "), but that window cannot be reached from here. Use the open window (Add Zip "
                                     "and Add CD import from there); if it hangs, end it, then start Tavrin again."));
}

// The window cannot listen for later starts (its socket's folder cannot be
// made): it works alone, and a later start says so instead of ending as if
// its paths had been taken.
TEST(Startup, AWindowThatCannotListenWorksAloneAndALaterStartSaysSo) {
    test::TempDir dir;
    // A file already has the name the socket's folder needs, so that folder cannot be made.
    test::write_file(dir / "run" / "tavrin", "not a folder");
    const test::ScopedEnv env("XDG_RUNTIME_DIR", (dir / "run").string());
    const Paths paths = make_paths(dir / "lib", dir / "lib");
    test::ScriptedPlatform platform;
    const Started first = start_app({paths, {}}, {}, platform);
    ASSERT_TRUE(first.program);
    EXPECT_TRUE(first.program->window->root()->isVisible());
    EXPECT_TRUE(platform.messages.empty());

    // The first start's result is still in scope, so its program keeps the library and this start
    // finds it taken.
    const Started later = start_app({paths, {}}, {dir / "doom.zip"}, platform, 300);
    EXPECT_FALSE(later.program);
    EXPECT_EQ(later.exit_code, 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    // A part of the text is enough here, as the test before this one compares the whole message.
    EXPECT_TRUE(platform.messages[0].text.contains("cannot be reached from here")) << platform.messages[0].text.toStdString();
}

}  // namespace
}  // namespace tavrin
