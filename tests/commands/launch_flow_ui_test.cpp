/*
 * Drives the main window through launching, ending, set-up and program choice of DOS games, and
 * checks the message boxes, dialogs, stored library and emulator arguments that result. A test
 * lays out game files, starts the window on a library written as JSON, acts on it, and then waits
 * for a count of finished workers and runs the posted work before it looks at results. The
 * emulator is either a shell script that writes its arguments to args.txt or a function set in
 * platform.emulator that a future holds open; the last fixture runs a real DOSBox. Emulators are
 * looked for at start-up, so a fake one has to be installed before start().
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <future>

#include "dialogs/exe_picker_modal.h"
#include "dialogs/rename_modal.h"
#include "library/library_file.h"
#include "settings/game_settings_modal.h"
#include "support/app_fixture.h"
#include "support/dialog_driver.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::open_dialog;
using test::read_file;
using test::ScopedPath;
using test::wait_until;
using test::write_file;
using test::write_script;

// A main window whose PATH holds only a folder of fake programs; a fake
// `dosbox` there records its arguments and exits as the test says.
class LaunchFlow : public test::AppFixture {
protected:
    fs::path bin = dir / "bin";
    // Empty until SetUp, so PATH changes only after the folder exists; a member, so the guard
    // lives as long as the test.
    std::optional<ScopedPath> path_guard;

    void SetUp() override {
        fs::create_directories(bin);
        path_guard.emplace(bin.string());
    }

    // Writes one argument per line, so a test can search for "\nSETUP.EXE\n" and match a whole
    // argument. The file is overwritten on each run and shows the latest one only. The ending
    // comes after the printf, so the arguments are recorded even when the script then kills
    // itself.
    void install_fake_dosbox(const std::string& how_it_ends = "exit 0") {
        write_script(bin / "dosbox", "printf '%s\\n' \"$@\" > \"" + (dir / "args.txt").string() + "\"\n" + how_it_ends + "\n");
    }

    // A game folder inside GAMES_DIR with the given files (relative paths).
    fs::path make_game(const std::string& folder, const std::vector<std::string>& files) {
        const fs::path game = paths().GAMES_DIR / folder;
        fs::create_directories(game);
        for (const std::string& f : files) {
            // MZ is how a DOS executable begins; batch files, disc images and data files get the
            // same two bytes, as these tests tell them apart by name.
            write_file(game / f, "MZ");
        }
        return game;
    }

    // Returns a single JSON object; the caller adds the brackets and commas of the library array.
    // The exe_path is relative to the folder, with forward slashes, and an empty one stands for a
    // game with no program chosen yet.
    static std::string entry_json(const std::string& id, const std::string& name, const fs::path& folder,
                                  const std::string& exe_path) {
        Json e = Json::parse(game_json(id, name, folder.string()));
        e["exe_path"] = exe_path;
        return e.dump();
    }

    // The click selects the row first, because Launch acts on the selected game. Rows count in the
    // order shown, which is by name and not by place in the JSON.
    void launch_row(int row) {
        click_row(row);
        QTest::mouseClick(app->btn_launch, Qt::LeftButton);
    }

    // A fake emulator's end once `quit` is set.
    static std::function<ProcessResult(const std::vector<std::string>&)> ends_when(std::shared_future<void> quit,
                                                                                   int exit_code) {
        // The future is captured by value, and it is a shared one because std::function needs a
        // callable that can be copied. The call blocks its worker until the promise is set, so the
        // test decides when the run ends.
        return [quit, exit_code](const std::vector<std::string>&) {
            quit.wait();
            ProcessResult r;
            // Started and ended normally, so the exit code alone decides whether the run counts as
            // failed.
            r.started = true;
            r.exited_normally = true;
            r.exit_code = exit_code;
            return r;
        };
    }

    // The count is a running total for the whole test and is compared for equality. Workers that
    // read a disc or look for programs count too, so a caller passes the sum so far; a count that
    // has already gone past the number makes the wait fail.
    bool run_finished(int runs = 1) const {
        return wait_until([&] { return platform.workers_finished() == runs; });
    }
};

TEST_F(LaunchFlow, CleanExitLeavesTheWindowAlone) {
    install_fake_dosbox("exit 0");
    const fs::path game = make_game("doom", {"DOOM.EXE"});
    start("[" + entry_json("doom", "Doom", game, "DOOM.EXE") + "]");
    launch_row(0);
    ASSERT_TRUE(run_finished());
    // What follows a run is done on the main thread. Without this step the checks below, that no
    // box and no picker came, could pass before the window had reacted at all.
    test::run_posted_work();
    EXPECT_EQ(test::open_dialog<ExePickerModal>(app->root()), nullptr);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_NE(read_file(dir / "args.txt").find("mount c " + game.string() + "\n"), std::string::npos);
}

// A run that ends badly says so in one box, and its Change EXE opens the
// picker on the game's folder; Game Settings opens the game's settings.
TEST_F(LaunchFlow, FailedRunSaysSoAndOffersTheProgramAndTheSettings) {
    // The choice is the index of the button pressed in the box, so 0 is the first one.
    struct Case {
        const char* ending;
        int choice;  // Change EXE, Game Settings
    };
    // The platform's count goes on across the three windows started below, so the loop waits for
    // 1, 2 and then 3 finished runs.
    int runs = 0;
    // Three ways to end badly: an error text with a code, death by a signal, where $$ is the
    // script's own process, and a code with no text.
    for (const Case& c :
         {Case{"echo 'Exit to error: it broke' >&2; exit 3", 0}, Case{"kill -9 $$", 0}, Case{"exit 3", 1}}) {
        SCOPED_TRACE(c.ending);
        install_fake_dosbox(c.ending);
        const fs::path game = make_game("keen", {"KEEN4E.EXE", "SUB/START.BAT"});
        start("[" + entry_json("keen", "Keen", game, "KEEN4E.EXE") + "]");
        platform.messages.clear();
        // Set before the launch, because the box takes its answer as soon as it is shown.
        platform.choices = {c.choice};
        launch_row(0);
        ASSERT_TRUE(run_finished(++runs));
        test::run_posted_work();
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].title, "Game Did Not Run");
        EXPECT_EQ(platform.messages[0].buttons, (QStringList{"Change EXE", "Game Settings", "Close"}));
        EXPECT_TRUE(platform.messages[0].text.startsWith("'Keen' ended after 5 minutes."));
        // Only the first ending prints anything, so only there can the box quote a last line.
        if (std::string(c.ending).find("Exit to error") != std::string::npos) {
            EXPECT_TRUE(platform.messages[0].text.contains("DOSBox printed last:\n    Exit to error: it broke"));
        }
        if (c.choice == 0) {
            ExePickerModal* picker = test::open_dialog<ExePickerModal>(app->root());
            ASSERT_NE(picker, nullptr);
            // KEEN4E.EXE and SUB/START.BAT: the picker looks into sub-folders and takes batch
            // files as programs.
            EXPECT_EQ(picker->list()->count(), 2);
            picker->close();
        } else {
            GameSettingsModal* settings = test::open_dialog<GameSettingsModal>(app->root());
            ASSERT_NE(settings, nullptr);
            settings->close();
        }
        // The window goes before the files it shows. The next pass then lays out the game again
        // and starts from a new library.
        program.reset();
        fs::remove_all(paths().GAMES_DIR);
    }
}

// The emulator was found at start-up, so the launch gets as far as a worker, and that worker
// counts as finished although no process began. The box must say "did not start" rather than
// report a bad ending, and no picker may open.
TEST_F(LaunchFlow, EmulatorThatCannotStartIsSaidSo) {
    install_fake_dosbox();
    const fs::path game = make_game("doom", {"DOOM.EXE"});
    start("[" + entry_json("doom", "Doom", game, "DOOM.EXE") + "]");
    fs::remove(bin / "dosbox");  // gone after the start-up found it
    launch_row(0);
    ASSERT_TRUE(run_finished());
    test::run_posted_work();
    EXPECT_EQ(test::open_dialog<ExePickerModal>(app->root()), nullptr);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.startsWith("'Doom' did not start.\n\nDOSBox could not be started: "));
}

// A game whose folder was moved away, or whose program is gone from it, is
// not handed to DOSBox: the box names what is missing.
TEST_F(LaunchFlow, GameWhoseFilesAreGoneIsNotStartedAndTheBoxNamesWhatIsMissing) {
    install_fake_dosbox();
    const fs::path game = make_game("doom", {"DOOM.EXE"});
    // The folder of Moved is never created, while Doom loses only its program after the start. The
    // two rows therefore reach the two different texts.
    start("[" + entry_json("doom", "Doom", game, "DOOM.EXE") + "," +
          entry_json("moved", "Moved", dir / "gone", "A.EXE") + "]");
    fs::remove(game / "DOOM.EXE");
    const std::pair<int, std::string> cases[] = {
        {0, "'Doom' cannot start.\n\nThe game's program DOOM.EXE is not in its folder:\n" + game.string()},
        {1, "'Moved' cannot start.\n\nThe game's folder is not there (moved or deleted?):\n" + (dir / "gone").string()},
    };
    for (const auto& [row, text] : cases) {
        platform.messages.clear();
        launch_row(row);
        // There is no waiting here: the files are checked within the click itself, before a worker
        // is started, which the count of 0 at the end confirms.
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_TRUE(platform.messages[0].text.startsWith(QString::fromStdString(text)))
            << platform.messages[0].text.toStdString();
    }
    EXPECT_EQ(platform.workers_started(), 0);
}

// An emulator that stays open, as a game being played: the row says the
// game runs, Launch does not start a second one, and Remove keeps its files.
TEST_F(LaunchFlow, ARunningGameIsShownAndItsFilesAreSafe) {
    install_fake_dosbox();
    const fs::path game = make_game("doom", {"DOOM.EXE"});
    start("[" + entry_json("doom", "Doom", game, "DOOM.EXE") + "," + game_json("hex", "Hexen", "/y") + "]");
    // If an ASSERT leaves the test early, the promise's destructor makes the shared state ready,
    // so the worker's wait() returns and does not hang.
    std::promise<void> quit;
    std::shared_future<void> quit_done = quit.get_future().share();
    // Takes the place of the script for the run itself. The script is still needed, since start-up
    // has to find an emulator before a launch goes ahead.
    platform.emulator = ends_when(quit_done, 0);
    launch_row(0);
    // Can be checked without waiting, because the run cannot end before quit is set.
    EXPECT_EQ(rows(), (QStringList{"  Doom   \u25b6 running", "  Hexen"}));
    EXPECT_EQ(entry_name(*app->selected_entry()), "Doom");

    // Launch again: said, not started twice.
    QTest::mouseClick(app->btn_launch, Qt::LeftButton);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Game Running");
    EXPECT_EQ(platform.workers_started(), 1);

    // Remove: Wait keeps everything, then the library only.
    for (const int choice : {1, -1, 0}) {
        // 1 is Wait and -1 is no button, and both leave the two entries in place. 0 comes last
        // because it takes Doom out of the library, from 2 entries to 1. The program file must
        // still be there after all three.
        platform.messages.clear();
        platform.choices = {choice};
        QTest::mouseClick(app->btn_remove, Qt::LeftButton);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].title, "Game Running");
        EXPECT_EQ(platform.messages[0].buttons, (QStringList{"Remove from Library Only", "Wait"}));
        EXPECT_EQ(platform.messages[0].default_button, "Wait");
        EXPECT_TRUE(fs::exists(game / "DOOM.EXE"));
        EXPECT_EQ(library().size(), choice == 0 ? 1u : 2u);
    }
    EXPECT_EQ(rows(), QStringList{"  Hexen"});

    // The run now ends for a game that is no longer in the library; its end must neither bring the
    // entry back to the selection nor touch the files.
    quit.set_value();
    ASSERT_TRUE(run_finished());
    test::run_posted_work();
    EXPECT_TRUE(fs::exists(game / "DOOM.EXE"));
    EXPECT_EQ(entry_name(*app->selected_entry()), "Hexen");
}

// The row of a game that ended shows it no longer runs, and the game stays
// selected.
TEST_F(LaunchFlow, AGamesEndIsShownAndItStaysSelected) {
    install_fake_dosbox();
    const fs::path game = make_game("doom", {"DOOM.EXE"});
    start("[" + game_json("abuse", "Abuse", "/y") + "," + entry_json("doom", "Doom", game, "DOOM.EXE") + "]");
    // Row 1, since Abuse sorts before Doom. A selection that fell back to the first row when the
    // list is refreshed would therefore show up below.
    launch_row(1);
    ASSERT_TRUE(run_finished());
    test::run_posted_work();
    EXPECT_EQ(rows(), (QStringList{"  Abuse", "  Doom"}));
    ASSERT_TRUE(app->selected_entry());
    EXPECT_EQ(entry_name(*app->selected_entry()), "Doom");
    // The selected entry and the list's current row are checked apart, as one could be right while
    // the other had moved.
    EXPECT_EQ(app->listbox->currentIndex().row(), 1);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(LaunchFlow, MissingEmulatorIsReportedOnEveryLaunchEvenOnceInstalled) {
    const fs::path game = make_game("doom", {"DOOM.EXE"});
    start("[" + entry_json("doom", "Doom", game, "DOOM.EXE") + "]");
    launch_row(0);
    // Put on PATH after the start-up search, so the second launch must give the same box as the
    // first: two messages and no worker.
    install_fake_dosbox();
    QTest::mouseClick(app->btn_launch, Qt::LeftButton);
    ASSERT_EQ(platform.messages.size(), 2u);
    for (const auto& m : platform.messages) {
        EXPECT_EQ(m.kind, "error");
        EXPECT_EQ(m.title, "DOSBox Not Found");
        EXPECT_TRUE(m.text.startsWith("DOSBox Staging not found.\n"));
        EXPECT_TRUE(m.text.contains("tavrin_linux"));
        EXPECT_TRUE(m.text.endsWith("or download from: https://www.dosbox-staging.org/"));
    }
    EXPECT_EQ(platform.workers_started(), 0);
}

// A game set to run in DOSBox Staging where only classic DOSBox is installed:
// the launch says which one is missing and where it was looked for, and
// offers the other; No starts nothing, Yes runs the game in classic DOSBox.
TEST_F(LaunchFlow, MissingChosenEmulatorIsNamedAndTheOtherOffered) {
    install_fake_dosbox("exit 0");
    const fs::path game = make_game("doom", {"DOOM.EXE"});
    Json e = Json::parse(entry_json("doom", "Doom", game, "DOOM.EXE"));
    // The script is named dosbox and counts as the classic one, so this choice cannot be met.
    e["emulator"] = "staging";
    start("[" + e.dump() + "]");
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        platform.answers.push_back(answer);
        launch_row(0);
        // The question comes only after the click has returned, so it has to be waited for.
        ASSERT_TRUE(wait_until([&] { return !platform.messages.empty(); }));
        const auto& asked = platform.messages.back();
        EXPECT_EQ(asked.kind, "yes_no");
        EXPECT_EQ(asked.title, "DOSBox Staging Not Found");
        EXPECT_TRUE(asked.text.startsWith("'Doom' is set to run in DOSBox Staging, which was not found.\n"))
            << asked.text.toStdString();
        EXPECT_TRUE(asked.text.contains(QString::fromStdString(paths().DOSBOX_LINUX_PATH.string())));
        EXPECT_TRUE(asked.text.contains("dosbox-staging, dosbox"));
        EXPECT_TRUE(asked.text.endsWith("Run it in classic DOSBox this time?"));
        // Comes last because asked refers into this list. Emptying it also makes the next pass
        // wait for its own question instead of finding the old one.
        platform.messages.clear();
    }
    // Three workers end over the two launches, but only one of them ran an emulator command.
    ASSERT_TRUE(run_finished(3));
    EXPECT_EQ(platform.emulator_commands().size(), 1u) << "only Yes ran the game";
    EXPECT_EQ(platform.emulator_commands().front().front(), "dosbox");
    EXPECT_EQ(library().front()->value("emulator", ""), "staging") << "the game's choice stays";
}

TEST_F(LaunchFlow, DiscGameWithoutItsProgramOpensTheDiscProgramPicker) {
    install_fake_dosbox();
    const fs::path game = make_game("wc3", {"WC3.EXE"});
    Json e = Json::parse(entry_json("wc3", "WC3", game, "WC3.EXE"));
    e["cd_isos"] = {(game / "disc1.iso").string()};  // gone: only the installed program is offered
    e["cd_mount"] = true;
    // With the disc mounted, the empty cd_exe is what makes the launch ask, even though exe_path
    // names a program that exists.
    e["cd_exe"] = "";
    start("[" + e.dump() + "]");
    launch_row(0);
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(app->root()) != nullptr; }));
    IsoExePickerModal* picker = open_dialog<IsoExePickerModal>(app->root());
    ASSERT_EQ(picker->list()->count(), 1);
    EXPECT_EQ(picker->list()->item(0)->text(), "  C:\\WC3.EXE");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(platform.workers_started(), 1) << "the disc is read; no emulator runs";
    // Return takes the row that is already current, so the picker must open with its one row
    // selected.
    QTest::keyClick(picker->list(), Qt::Key_Return);
    EXPECT_EQ(entry_string(*library()[0], "cd_exe"), "C:\\WC3.EXE");
    // The choice is stored before the naming dialog closes, but the game runs only after it. Skip
    // keeps the name and lets the second worker, the emulator, start.
    QTest::mouseClick(test::button(open_dialog<RenameModal>(app->root()), QStringLiteral("Skip")), Qt::LeftButton);
    ASSERT_TRUE(run_finished(2));
    EXPECT_NE(read_file(dir / "args.txt").find("\nWC3.EXE\n"), std::string::npos) << read_file(dir / "args.txt");
}

TEST_F(LaunchFlow, ChoosingAnExecutableStoresItMovesTheGameLastAndLaunchesAfterNaming) {
    install_fake_dosbox();
    const fs::path game = make_game("keen", {"KEEN4/KEEN4E.EXE"});
    // Keen and Old Keen now name one folder by two different paths, so comparing the paths as text
    // would not find them equal.
    fs::create_symlink(paths().GAMES_DIR, dir / "games-link");  // the folder as reached through a link
    // Arguments left from another program go with it.
    Json keen = Json::parse(entry_json("keen", "Keen", dir / "games-link" / "keen", ""));
    keen["exe_args"] = "-old";
    start("[" + entry_json("keen", "Old Keen", game, "") + "," + game_json("hex", "Hexen", "/y") + "," + keen.dump() +
          "]");

    // Double-click the third game (the list shows them by name): no
    // executable yet, so the picker opens.
    ASSERT_EQ(rows(), (QStringList{"  Hexen", "  Keen", "  Old Keen"}));
    test::double_click_row(app->listbox, 1, Qt::LeftButton);
    ExePickerModal* picker = test::open_dialog<ExePickerModal>(app->root());
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(platform.messages.empty());
    QTest::keyClick(picker->list(), Qt::Key_Return);

    // Old Keen is gone because its folder is the same as Keen's once the link is followed;
    // choosing a program leaves one entry for that folder.
    EXPECT_EQ(rows(), (QStringList{"  Hexen", "  Keen"}));
    ASSERT_EQ(library().size(), 2u);
    EXPECT_EQ(entry_name(*library().back()), "Keen") << "the game stands last in the library";
    // Read back from the file, to show that the choice was saved and not just held in memory. The
    // entry is copied, as the parsed library lasts only for this statement.
    const Json stored = *parse_library(read_file(paths().LIBRARY_FILE))->back();
    EXPECT_EQ(stored["exe_path"], "KEEN4/KEEN4E.EXE");
    EXPECT_FALSE(stored.contains("exe_args"));
    // The game waits for the naming dialog below, so no worker may have started yet.
    EXPECT_EQ(platform.workers_started(), 0);

    RenameModal* rename = test::open_dialog<RenameModal>(app->root());
    ASSERT_NE(rename, nullptr);
    rename->name_entry()->setText("Commander Keen 4");
    QTest::keyClick(rename->name_entry(), Qt::Key_Return);
    ASSERT_TRUE(run_finished());
    test::run_posted_work();
    // The new name moves the game above Hexen, as the list sorts by name.
    EXPECT_EQ(rows(), (QStringList{"  Commander Keen 4", "  Hexen"}));
    EXPECT_NE(read_file(dir / "args.txt").find("KEEN4E.EXE"), std::string::npos);
}

// Of the three names only Keen contains "ke". Storing the chosen program changes the library, and
// neither the search text nor the filtered list may be reset by that.
TEST_F(LaunchFlow, AProgramChosenForAGameFoundBySearchingKeepsTheSearch) {
    const fs::path keen = make_game("keen", {"KEEN4E.EXE", "KEEN5E.EXE"});
    start("[" + entry_json("keen", "Keen", keen, "KEEN4E.EXE") + "," + game_json("hex", "Hexen", "/y") + "," +
          game_json("kq", "King's Quest", "/z") + "]");
    type_in_search("ke");
    ASSERT_EQ(rows(), (QStringList{"  Keen"}));
    right_click_row(0);
    ASSERT_TRUE(app->context_menu);
    // Menu entries are reached by position, so one added above this place would make the test
    // trigger another command.
    app->context_menu->actions()[2]->trigger();  // Change EXE
    ExePickerModal* picker = open_dialog<ExePickerModal>(app->root());
    ASSERT_NE(picker, nullptr);
    QTest::keyClick(picker->list(), Qt::Key_Return);
    EXPECT_EQ(app->search_box->text(), "ke");
    EXPECT_EQ(rows(), (QStringList{"  Keen"}));
    open_dialog<RenameModal>(app->root())->close();
}

TEST_F(LaunchFlow, ChangesMadeWhileTheGameRanSurviveThePickersChoice) {
    install_fake_dosbox();
    const fs::path game = make_game("doom", {"DOOM.EXE", "DOOM2.EXE"});
    start("[" + entry_json("doom", "Doom", game, "DOOM.EXE") + "]");
    std::promise<void> renamed;
    std::shared_future<void> renamed_done = renamed.get_future().share();
    // Code 1 makes the run count as failed, which brings up the box with Change EXE.
    platform.emulator = ends_when(renamed_done, 1);
    launch_row(0);

    // While it runs, the settings dialog stores new settings for the game.
    Entry edited = make_entry(*library()[0]);
    (*edited)["cycles"] = "max";
    // The launch began with the entry as it was before cycles was set. If the picker's choice were
    // written onto that earlier state, the new setting would be lost.
    edits().store_settings(library()[0], edited);
    // Only now may the run end, so the edit surely comes before the box and the picker.
    renamed.set_value();

    platform.choices = {0};  // Change EXE
    ASSERT_TRUE(wait_until([&] { return test::open_dialog<ExePickerModal>(app->root()) != nullptr; }));
    QTest::keyClick(test::open_dialog<ExePickerModal>(app->root())->list(), Qt::Key_Return);
    ASSERT_EQ(library().size(), 1u);
    EXPECT_EQ(entry_cycles(*library()[0]), "max");
    test::open_dialog<RenameModal>(app->root())->close();
}

TEST_F(LaunchFlow, ChangeExeOnAFolderWithoutExecutablesSaysSo) {
    install_fake_dosbox();
    // A disc image is not a program, so the folder has nothing to offer, and the error comes at
    // once in place of an empty picker.
    const fs::path game = make_game("cdgame", {"disc1.iso"});
    start("[" + entry_json("cdgame", "CD Game", game, "") + "]");
    right_click_row(0);
    ASSERT_TRUE(app->context_menu);
    app->context_menu->actions()[2]->trigger();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "error");
    EXPECT_EQ(platform.messages[0].title, "Error");
    EXPECT_EQ(platform.messages[0].text, "No executables found in game directory.");
}

TEST_F(LaunchFlow, RunSetUpAsksOnceAmongSeveralKeepsTheChoiceAndRunsItWithTheGamesMounts) {
    install_fake_dosbox("exit 3");  // a set-up that fails opens no picker
    const fs::path game = make_game("tyrian", {"GAME/TYRIAN.EXE", "GAME/SETUP.EXE", "GAME/SOUND/SETSOUND.EXE"});
    start("[" + entry_json("tyrian", "Tyrian", game, "GAME/TYRIAN.EXE") + "]");
    // An ASSERT inside a lambda leaves only the lambda, and the test goes on after it.
    const auto run_setup = [&] {
        right_click_row(0);
        ASSERT_TRUE(app->context_menu);
        app->context_menu->actions()[3]->trigger();  // Run Set-up
    };
    run_setup();
    ASSERT_TRUE(wait_until([&] { return test::open_dialog<IsoExePickerModal>(app->root()) != nullptr; }));
    IsoExePickerModal* picker = test::open_dialog<IsoExePickerModal>(app->root());
    EXPECT_EQ(picker->windowTitle(), "Select Set-up Program");
    // Both SETUP.EXE and SETSOUND.EXE, one folder deeper, are taken as set-up programs and stand
    // before TYRIAN.EXE.
    QStringList offered;
    for (int i = 0; i < picker->list()->count(); ++i) {
        offered << picker->list()->item(i)->text();
    }
    // The set-up programs first, then the game's other programs.
    EXPECT_EQ(offered, (QStringList{"  GAME/SETUP.EXE", "  GAME/SOUND/SETSOUND.EXE", "  GAME/TYRIAN.EXE"}));
    picker->list()->setCurrentRow(0);
    QTest::keyClick(picker->list(), Qt::Key_Return);
    // Two workers for one set-up: one before the picker opens and one that runs the chosen
    // program.
    ASSERT_TRUE(run_finished(2));
    test::run_posted_work();
    EXPECT_EQ(entry_string(*library()[0], "setup_exe"), "GAME/SETUP.EXE");
    EXPECT_EQ(Json::parse(read_file(paths().LIBRARY_FILE))[0]["setup_exe"], "GAME/SETUP.EXE");
    // C: is the folder that holds the program, GAME, and not the game's top folder. Each DOS
    // command follows a -c of its own, and the program is then started by its bare name.
    EXPECT_NE(read_file(dir / "args.txt").find("mount c " + (game / "GAME").string() + "\n-c\nc:\n-c\nSETUP.EXE\n"),
              std::string::npos)
        << read_file(dir / "args.txt");
    // A game that ended with code 3 would bring up a box; a set-up with the same code is left
    // without one.
    EXPECT_EQ(test::open_dialog<ExePickerModal>(app->root()), nullptr);
    EXPECT_TRUE(platform.messages.empty());

    // Kept: the next Run Set-up asks nothing.
    fs::remove(dir / "args.txt");
    run_setup();
    // Two more workers, 4 in all: even with the program already known, a set-up takes two.
    ASSERT_TRUE(run_finished(4));
    EXPECT_EQ(test::open_dialog<IsoExePickerModal>(app->root()), nullptr);
    EXPECT_NE(read_file(dir / "args.txt").find("\nSETUP.EXE\n"), std::string::npos);
}

TEST_F(LaunchFlow, RunSetUpOfAGameWithoutProgramsSaysSo) {
    install_fake_dosbox();
    const fs::path game = make_game("empty", {"DATA.DAT"});
    // GONE.EXE is not in the folder and DATA.DAT is no program, so neither the stored path nor a
    // search gives anything to run.
    start("[" + entry_json("empty", "Empty", game, "GONE.EXE") + "]");
    program->launch_commands->run_setup(library()[0]);
    ASSERT_TRUE(wait_until([&] { return !platform.messages.empty(); }));
    EXPECT_EQ(platform.messages[0].title, "No Set-up Program");
    EXPECT_EQ(platform.messages[0].text, "Empty has no program to run as its set-up.");
}

TEST_F(LaunchFlow, AGameWhoseSetUpNeverRanHintsAtItOnceASession) {
    install_fake_dosbox();
    const fs::path game = make_game("tyrian", {"TYRIAN.EXE", "SETUP.EXE"});
    const fs::path other = make_game("doom", {"DOOM.EXE"});
    start("[" + entry_json("tyrian", "Tyrian", game, "TYRIAN.EXE") + "," + entry_json("doom", "Doom", other, "DOOM.EXE") +
          "]");
    const QString hint = QStringLiteral("Tyrian has a set-up program for its sound and controls: "
                                        "right-click it \u2192 Run Set-up");
    // Launches by id, so neither the order of the list nor the selection matters.
    const auto launch_game = [&](const std::string& id) {
        for (const Entry& e : library()) {
            if (entry_id(*e) == id) {
                program->launch_commands->launch(e);
            }
        }
    };
    launch_game("doom");
    ASSERT_TRUE(run_finished(1));
    test::run_posted_work();
    EXPECT_EQ(app->hint_label->text(), App::HINT) << "Doom has no set-up program";
    launch_game("tyrian");
    ASSERT_TRUE(run_finished(2));
    test::run_posted_work();
    EXPECT_EQ(app->hint_label->text(), hint);
    // Puts the usual text back; otherwise the hint left from the launch before would look like a
    // second one.
    app->show_status(App::HINT);
    launch_game("tyrian");
    ASSERT_TRUE(run_finished(3));
    test::run_posted_work();
    EXPECT_EQ(app->hint_label->text(), App::HINT) << "once a session";
}

TEST_F(LaunchFlow, ExecutableOutsideTheGameFolderIsRefused) {
    install_fake_dosbox();
    const fs::path game = make_game("doom", {"DOOM.EXE"});
    write_file(dir / "elsewhere" / "EVIL.EXE", "MZ");
    start("[" + entry_json("doom", "Doom", game, "") + "]");
    const std::string before = read_file(paths().LIBRARY_FILE);
    // Called directly, with the game's folder as the last argument, to hand over a path that does
    // not lie inside it.
    program->launch_commands->store_chosen_exe(library()[0], dir / "elsewhere" / "EVIL.EXE", game);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "error");
    EXPECT_EQ(entry_string(*library()[0], "exe_path"), "");
    // The refusal must leave both the entry and the file as they were, and the naming dialog that
    // follows a stored choice must not open.
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);
    EXPECT_EQ(test::open_dialog<RenameModal>(app->root()), nullptr);
}

// The real emulator, headless: a batch file in a sub-folder of a folder whose
// path holds a blank, and a disc game whose batch file copies from D: to C:.
class RealDosbox : public test::AppFixture {
protected:
    // Built on AppFixture and not on LaunchFlow, so PATH is not narrowed to the folder of fake
    // programs.
    void SetUp() override { use_real_dosbox(); }
};

TEST_F(RealDosbox, RunsABatchFileAndEnds) {
    const fs::path game = dir / "my games" / "hello";
    // There is no blank before the > because echo would write it into the file, and the comparison
    // below is exact.
    write_file(game / "BIN" / "RUN.BAT", "@echo off\r\necho hello> C:\\OUT.TXT\r\n");
    Json e = Json::parse(test::AppFixture::game_json("hello", "Hello", game.string()));
    e["exe_path"] = "BIN/RUN.BAT";
    start("[" + e.dump() + "]");
    // Stops here when no DOSBox was found, before the long wait below.
    ASSERT_FALSE(program->emulators.empty());
    click_row(0);
    QTest::mouseClick(app->btn_launch, Qt::LeftButton);
    // The wait is longer than usual, since a whole emulator starts. The worker finishes only if
    // DOSBox closes by itself once the batch file is done.
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }, 60000));
    // Written to C:\OUT.TXT and found in BIN, because the program's own folder is mounted as C:.
    EXPECT_EQ(read_file(game / "BIN" / "OUT.TXT"), "hello\r\n");
    test::run_posted_work();
    EXPECT_EQ(test::open_dialog<ExePickerModal>(app->root()), nullptr);  // DOSBox ended with code 0
}

TEST_F(RealDosbox, RunsFromTheDiscImageAndEnds) {
    const fs::path disc = dir / "disc";
    write_file(disc / "DATA.TXT", "from the disc\r\n");
    write_file(disc / "INSTALL.BAT", "@echo off\r\ncopy D:\\DATA.TXT C:\\COPIED.TXT\r\n");
    const fs::path game = dir / "cd game";
    fs::create_directories(game);
    // Both paths go through shell_quote, as the blanks in "cd game" and "disc 1.iso" would
    // otherwise split them into several arguments.
    ASSERT_EQ(test::shell("genisoimage -quiet -o " + test::shell_quote((game / "disc 1.iso").string()) + " " +
                          test::shell_quote(disc.string())),
              0);
    Json e = Json::parse(test::AppFixture::game_json("cdgame", "CD Game", game.string()));
    e["cd_isos"] = {(game / "disc 1.iso").string()};
    e["cd_mount"] = true;
    e["cd_exe"] = "INSTALL.BAT";
    start("[" + e.dump() + "]");
    click_row(0);
    QTest::mouseClick(app->btn_launch, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }, 60000));
    // The copy arrives in the game's folder, so that is C: while the program itself comes from the
    // disc on D:.
    EXPECT_EQ(read_file(game / "COPIED.TXT"), "from the disc\r\n");
}

}  // namespace
}  // namespace tavrin
