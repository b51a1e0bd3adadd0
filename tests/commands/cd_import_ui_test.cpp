/*
 * Drives Add CD through the application's own window: a queued folder and a click on the button
 * start an import, and the tests then answer its questions, pick programs and compare the message
 * boxes, the saved library and the emulator's arguments. One fixture puts a fake `dosbox` and a
 * small games database in place, a second builds on it with a game on two floppies and an emulator
 * that can act as installer, and a third uses the real emulator. Imports and game runs happen on
 * workers, so a test waits on worker counts, commands or dialogs before it checks. Answers,
 * choices and folders are queued on the scripted platform before the action that asks for them.
 */
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "common/process.h"
#include "dialogs/exe_picker_modal.h"
#include "dialogs/rename_modal.h"
#include "library/library_file.h"
#include "support/app_fixture.h"
#include "support/dialog_driver.h"
#include "support/disc_builder.h"
#include "support/dos_disk_builder.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::open_dialog;
using test::read_file;
using test::wait_until;
using test::write_file;

const QString NO_EXE_TEXT = QStringLiteral(
    "Could not detect a game executable inside the disc image.\n"
    "Right-click the game \u2192 Game Settings to set the exe manually.");

// Add CD over a small games database, with a fake `dosbox` on PATH that
// records its arguments.
class CdImport : public test::AppFixture {
protected:
    // Becomes the PATH of the test once SetUp is done, so a tool that is not put in here cannot be
    // found by its bare name.
    fs::path bin = dir / "bin";
    // Optional because the guard may start only after genisoimage has been looked up on the PATH
    // that was there before. It lives as long as the fixture, so the test body runs with the
    // narrowed PATH.
    std::optional<test::ScopedPath> path_guard;
    // Numbers the content folders, so that files laid out for one disc do not end up on the next
    // one made in the same test.
    int discs_made = 0;

    // The order matters: genisoimage is looked up first, linked into `bin`, and then PATH is
    // narrowed. With PATH narrowed first, the lookup would search a folder that does not hold the
    // tool yet.
    void SetUp() override {
        fs::create_directories(bin);
        // The discs are made with the real genisoimage, from the same PATH.
        const std::optional<fs::path> genisoimage = find_on_path("genisoimage");
        // A fatal failure in SetUp keeps googletest from running the test body, so a machine
        // without the tool reports this message instead of a string of later failures.
        ASSERT_TRUE(genisoimage) << "genisoimage is not installed";
        fs::create_symlink(*genisoimage, bin / "genisoimage");
        path_guard.emplace(bin.string());
        // Writes one argument per line and truncates the file, so args.txt describes the latest
        // run alone. Tests rely on the line breaks: "\nRALLY.EXE\n" matches a whole argument and
        // not the tail of a longer path.
        test::write_script(bin / "dosbox", "printf '%s\\n' \"$@\" > \"" + (dir / "args.txt").string() + "\"\n");
        // The two records differ on purpose for the tests: "wc3" names its program, so nothing has
        // to be picked, while "rally" gives neither exe nor cycles, so the picker is needed and
        // cycles falls back to "auto".
        write_file(paths().EXODOS_FILE, R"({"games": {
            "wc3": {"title": "Wing Commander III", "cycles": 12000, "memsize": 20, "xms": true, "ems": 0,
                    "exe": "WC3.EXE"},
            "rally": {"title": "Rally Championship", "memsize": 8}
        }})");
    }

    // A disc image holding the given files, made with genisoimage.
    void make_disc(const fs::path& iso, const std::vector<std::string>& files) {
        // The counter is raised after its value is used: the first disc is laid out in content/0,
        // the second in content/1.
        const fs::path content = dir / "content" / std::to_string(discs_made++);
        test::make_tree(content, files);
        test::make_iso(content, iso);
    }

    // The folder is queued before the click because the click is what opens the chooser. A click
    // with nothing queued stands for a cancelled chooser.
    void add_cd(const fs::path& folder) {
        platform.chosen_folders.push_back(folder);
        QTest::mouseClick(app->btn_add_cd, Qt::LeftButton);
    }

    // `workers` is the total finished since the test began, game runs included, so a second import
    // in a test waits for 2 and not for 1. The second wait then makes sure that no started worker
    // is still going. The first comparison is exact: pass the number that will really be reached.
    bool import_done(int workers = 1) {
        return wait_until([&] { return platform.workers_finished() == workers; }) &&
               wait_until([&] { return platform.workers_finished() == platform.workers_started(); });
    }

    // Parses the file anew at each call, so it shows what has been saved, whereas library() shows
    // what the running program holds. A test that needs both to agree has to look at both.
    Json stored_library() const { return Json::parse(read_file(paths().LIBRARY_FILE)); }

    // The question a game whose media hold an installer is imported with,
    // asked first: checked, then left out of the messages.
    void take_install_question(const QString& name) {
        // A fatal assertion leaves this helper and not the test that called it, which is why
        // callers wrap it in ASSERT_NO_FATAL_FAILURE. Without this check, front() on an empty list
        // would be undefined.
        ASSERT_FALSE(platform.messages.empty());
        const test::ScriptedPlatform::Message question = platform.messages.front();
        EXPECT_EQ(question.kind, "choice");
        EXPECT_EQ(question.text, QStringLiteral("Install %1 now?").arg(name));
        // The order of the buttons gives the meaning of the numbers queued in platform.choices: 0
        // is Install, 1 is Run from disc, 2 is Cancel.
        EXPECT_EQ(question.buttons, (QStringList{"Install", "Run from disc", "Cancel"}));
        // Later checks index the messages from 0, so once this has run, messages[0] is the first
        // box after the question.
        platform.messages.erase(platform.messages.begin());
    }
};

// The database record supplies the program, so the import passes over both the picker and the
// rename dialog and goes straight from the multi-disc message to the launch.
TEST_F(CdImport, DatabaseExeLaunchesAtOnceWithTheMultiDiscMessageAndNoScanOrRename) {
    const fs::path game = dir / "games on disc" / "wc3";
    // No program on the discs a scan could offer: the database names it.
    make_disc(game / "CD" / "disc2.iso", {"DATA.TXT"});
    // disc2.iso is created before disc1.iso, yet the message and cd_isos are expected to list
    // disc1.iso first: the order of creation must not decide the disc numbers.
    make_disc(game / "CD" / "disc1.iso", {"DATA.TXT"});
    start();
    add_cd(game);
    // The emulator's command is the last thing the import leads to, so once it exists the message
    // has been shown and the checks below can look for dialogs that must not be there.
    ASSERT_TRUE(wait_until([&] { return platform.emulator_commands().size() == 1; }));
    // The list shows the game's end too.
    platform.wait_for_workers();
    // Work that the finished workers posted to the window's thread takes effect only when that
    // thread runs it, so the row is checked after this.
    test::run_posted_work();

    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "info");
    EXPECT_EQ(platform.messages[0].title, "Multi-Disc Game");
    EXPECT_EQ(platform.messages[0].text,
              "Wing Commander III has 2 discs:\n  Disc 1: disc1.iso\n  Disc 2: disc2.iso\n\n"
              "Disc 1 will be mounted as D: on launch.\nPress Ctrl+F4 in DOSBox to swap discs.");
    EXPECT_EQ(open_dialog<RenameModal>(*app), nullptr);
    EXPECT_EQ(open_dialog<IsoExePickerModal>(*app), nullptr);
    EXPECT_EQ(rows(), QStringList{"  Wing Commander III"});

    // The count is 2 here, as no dialog stood between the import and the launch.
    ASSERT_TRUE(import_done(2)) << "the import and the run";
    // The run's end is handled on the window's thread as well. last_played and time_played,
    // expected below as the last fields, would otherwise possibly not be in the file yet.
    test::run_posted_work();
    const Json stored = stored_library();
    ASSERT_EQ(stored.size(), 1u);
    std::vector<std::string> fields;
    // Collects the keys in the order the file gives them, so the comparison covers the order of
    // the fields as well as their presence.
    for (const auto& [key, value] : stored[0].items()) {
        fields.push_back(key);
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"id", "name", "archive_name", "extracted_path", "exe_path",
                                                "date_added", "cycles", "memsize", "xms", "ems", "cd_isos", "cd_mount",
                                                "cd_exe", "last_played", "time_played"}))
        << "the game was launched: its run is noted last";
    EXPECT_EQ(stored[0]["id"], "wc3");
    EXPECT_EQ(stored[0]["archive_name"], "wc3");
    EXPECT_EQ(stored[0]["extracted_path"], game.string());
    // A program on a disc is kept in cd_exe, and exe_path stays empty. A game that is imported as
    // installed files has it the other way round.
    EXPECT_EQ(stored[0]["exe_path"], "");
    EXPECT_EQ(stored[0]["date_added"], "2024-03-09");  // the scripted platform's today
    // The database holds the number 12000, the library the string "12000", since this field must
    // also take words such as "auto" and "max".
    EXPECT_EQ(stored[0]["cycles"], "12000");
    EXPECT_EQ(stored[0]["memsize"], 16);  // 20 snapped
    EXPECT_EQ(stored[0]["xms"], true);
    // The record's 0 is stored as a real false, not as a number.
    EXPECT_EQ(stored[0]["ems"], false);
    EXPECT_EQ(stored[0]["cd_isos"],
              Json::array({(game / "CD" / "disc1.iso").string(), (game / "CD" / "disc2.iso").string()}));
    EXPECT_EQ(stored[0]["cd_mount"], true);
    EXPECT_EQ(stored[0]["cd_exe"], "WC3.EXE");

    const std::vector<std::string> cmd = platform.emulator_commands()[0];
    // std::find compares whole arguments, so this passes only if the program's name is an argument
    // of its own, not part of a path.
    EXPECT_NE(std::find(cmd.begin(), cmd.end(), "WC3.EXE"), cmd.end());
}

// Follows the longest route of an import: the install question, the picker, the multi-disc
// message, the rename dialog and then the launch, each checked before the next step is taken.
TEST_F(CdImport, PickerChoiceShowsTheMessageBeforeTheRenameDialogThenLaunches) {
    const fs::path game = dir / "rally";
    // Of these four, the picker is expected to offer two: SETUP.EXE and TOOLS/CFG.EXE are left
    // out. SETUP.EXE still has an effect, as it brings up the install question. OTHER.EXE on the
    // second disc is not offered either.
    make_disc(game / "discs" / "a.iso", {"RALLY.EXE", "SETUP.EXE", "TOOLS/CFG.EXE", "GO.BAT"});
    make_disc(game / "discs" / "b.iso", {"OTHER.EXE"});
    start();
    // Starts as true so that the later EXPECT_FALSE fails if the hook is not called at all. A
    // later box overwrites the value of an earlier one, so what is checked belongs to the last box
    // shown.
    bool rename_open_during_message = true;
    platform.while_box_open = [&](const test::ScriptedPlatform::Message&) {
        rename_open_during_message = open_dialog<RenameModal>(*app) != nullptr;
    };
    platform.choices.push_back(1);  // Run from disc
    add_cd(game);
    ASSERT_TRUE(import_done());
    // The end of the worker does not yet mean that the picker is on screen, so its appearance is
    // waited for separately.
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    IsoExePickerModal* picker = open_dialog<IsoExePickerModal>(*app);
    ASSERT_NO_FATAL_FAILURE(take_install_question("Rally Championship"));

    // The game is in the library, without its program, while the picker is open.
    EXPECT_EQ(rows(), QStringList{"  Rally Championship"});
    // The entry is saved before a program is chosen, so an import that is broken off at the picker
    // still leaves the game in the library.
    EXPECT_EQ(stored_library()[0]["cd_exe"], "");
    EXPECT_EQ(stored_library()[0]["memsize"], 8);
    EXPECT_EQ(stored_library()[0]["cycles"], "auto");  // the record says none
    ASSERT_EQ(picker->list()->count(), 2);
    EXPECT_EQ(picker->list()->item(0)->text(), "  RALLY.EXE");
    EXPECT_EQ(picker->list()->item(1)->text(), "  GO.BAT");
    EXPECT_TRUE(platform.messages.empty());

    // press_key is given no widget and goes to the active window, so the picker has to be active
    // first or the key would miss it.
    ASSERT_TRUE(test::wait_active(picker));
    test::press_key(Qt::Key_Return);
    // Return takes the row that is current when the picker opens, which is the first one.
    EXPECT_EQ(stored_library()[0]["cd_exe"], "RALLY.EXE");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_FALSE(rename_open_during_message);
    // Five parts: the name and count, one line per disc, a blank line, the closing lines.
    EXPECT_EQ(platform.messages[0].text.split('\n'),
              (QStringList{"Rally Championship has 2 discs:", "  Disc 1: a.iso", "  Disc 2: b.iso", "",
                           "Disc 1 will be mounted as D: on launch.", "Press Ctrl+F4 in DOSBox to swap discs."}));

    RenameModal* rename = open_dialog<RenameModal>(*app);
    ASSERT_NE(rename, nullptr);
    // The import is still the only worker: the game must not start while the rename dialog is
    // open. Skip then starts the run, which makes the count 2.
    EXPECT_EQ(platform.workers_started(), 1);
    QTest::mouseClick(test::button(rename, QStringLiteral("Skip")), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }));
    const std::string args = read_file(dir / "args.txt");
    EXPECT_NE(args.find("D:\n"), std::string::npos);
    EXPECT_NE(args.find("\nRALLY.EXE\n"), std::string::npos);
}

// Install: the installer runs with a new, empty folder of the games folder
// as C: and the media mounted; what it puts there becomes the game.
class CdInstall : public CdImport {
protected:
    // The folder that holds the two floppy images. An install goes to a folder named "quest" under
    // GAMES_DIR instead, so the two paths must not be mixed up in the checks.
    fs::path game = dir / "quest";

    void SetUp() override {
        // Has to come first: it narrows PATH to `bin`, and the guard on the next line widens it
        // again on top of that.
        CdImport::SetUp();
        // Making the floppies needs system tools that `bin` does not hold. The guard is local, so
        // PATH is back to `bin` alone when SetUp returns and the test cannot reach an installed
        // emulator by accident.
        const test::ScopedPath tools("/usr/sbin:/usr/bin:/sbin:/bin");
        // Disk 1 holds both an installer, which brings up the install question, and a program that
        // Run from disc can offer. Disk 2 holds data alone, so it can add nothing to the picker.
        write_file(dir / "disk1" / "INSTALL.BAT", "@echo off\r\n");
        write_file(dir / "disk1" / "QUEST.EXE", "MZ");
        write_file(dir / "disk2" / "DATA.DAT", "x");
        test::make_fat_floppy(game / "Disk 1.img", 720, dir / "disk1");
        test::make_fat_floppy(game / "Disk 2.img", 720, dir / "disk2");
    }

    // A fake emulator that records its arguments and, as the installer,
    // puts `program` on the C: it was given (PATH holds nothing else).
    void installer_puts(const std::string& program) {
        // Unlike the script from SetUp this one appends, so args.txt gathers all runs. The loop
        // strips "mount c " from the matching argument: "mount c /x/quest" gives c=/x/quest, and
        // for QUEST/QUEST.EXE the script then creates /x/quest/QUEST and writes the file there.
        // mkdir is called by its full path because PATH holds no system folder. An empty `program`
        // drops the last step, so the installer leaves C: as it was.
        test::write_script(bin / "dosbox",
                           "printf '%s\\n' \"$@\" >> \"" + (dir / "args.txt").string() +
                               "\"\n"
                               "for a in \"$@\"; do case \"$a\" in 'mount c '*) c=\"${a#mount c }\";; esac; done\n" +
                               (program.empty() ? "" : "/bin/mkdir -p \"$c/" + fs::path(program).parent_path().string() +
                                                           "\" && echo MZ > \"$c/" + program + "\"\n"));
    }
};

// One click leads to two emulator runs, the installer and then the installed game. Both must see
// the same C: and the same two floppies, which is why their commands are compared piece by piece.
TEST_F(CdInstall, InstallRunsTheInstallerOnANewCAndTheInstalledProgramRunsWithTheDisksMounted) {
    installer_puts("QUEST/QUEST.EXE");
    start();
    platform.choices.push_back(0);  // Install
    add_cd(game);
    ASSERT_TRUE(wait_until([&] { return platform.emulator_commands().size() == 2; }));
    // Three workers: the import, the installer's run and the game's run.
    ASSERT_TRUE(import_done(3));
    ASSERT_NO_FATAL_FAILURE(take_install_question("Quest"));
    const fs::path installed = paths().GAMES_DIR / "quest";
    const std::vector<std::vector<std::string>> runs = platform.emulator_commands();
    // Keeps the argument that follows each "-c" and drops the rest: {"-x", "-c", "A:", "-c",
    // "exit"} gives {"A:", "exit"}. The commands then compare the same whatever other options the
    // emulator is started with.
    const auto typed = [](const std::vector<std::string>& cmd) {
        std::vector<std::string> out;
        // The bound i + 1 keeps a "-c" at the very end from reading past the list. The inner ++i
        // steps over the command just taken, so it is not looked at again as an option.
        for (size_t i = 0; i + 1 < cmd.size(); ++i) {
            if (cmd[i] == "-c") {
                out.push_back(cmd[++i]);
            }
        }
        return out;
    };
    // Classic DOSBox, as the fake emulator counts: disk 2 in B:.
    const std::vector<std::string> mounts = {
        "mount c " + installed.string(), "imgmount a \"" + (game / "Disk 1.img").string() + "\" -t floppy",
        "-c", "imgmount b \"" + (game / "Disk 2.img").string() + "\" -t floppy"};
    std::vector<std::string> install = typed(runs[0]);
    // `mounts` holds a bare "-c" at index 2, which typed() has dropped from the run, so the three
    // mounts are its elements 0, 1 and 3.
    EXPECT_EQ(std::vector<std::string>(install.begin(), install.begin() + 3),
              (std::vector<std::string>{mounts[0], mounts[1], mounts[3]}));
    // The installer is a batch file, and in DOS a batch file started without `call` does not
    // return to the one that started it. With `call`, the `exit` after it is reached and the
    // emulator closes, which is what ends the install.
    EXPECT_EQ(std::vector<std::string>(install.begin() + 3, install.end()),
              (std::vector<std::string>{"A:", "call INSTALL.BAT", "exit"}));
    std::vector<std::string> play = typed(runs[1]);
    // The first three commands are the mounts and are skipped here. The stored C:\QUEST\QUEST.EXE
    // has become three steps: change to the drive, change to the folder, start the bare file name.
    EXPECT_EQ(std::vector<std::string>(play.begin() + 3, play.end()),
              (std::vector<std::string>{"C:", "cd \\QUEST", "QUEST.EXE", "exit"}));

    ASSERT_EQ(library().size(), 1u);
    const Json& entry = *library()[0];
    // The game now lives in the new folder. The floppies stay where they were chosen and are
    // listed apart from it.
    EXPECT_EQ(entry["extracted_path"], installed.string());
    // The field is cd_exe even though the program is on C:. The drive letter in the value tells
    // where to run it from.
    EXPECT_EQ(entry["cd_exe"], "C:\\QUEST\\QUEST.EXE");
    // Recorded because the game was installed. A game taken with Run from disc has this field
    // empty.
    EXPECT_EQ(entry["installer"], "A:\\INSTALL.BAT");
    EXPECT_EQ(entry_string_list(entry, "floppies").size(), 2u);
    // The multi-disk message, then the launch.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Multi-Disc Game");

    // Install Again runs the installer over the game's folder and keeps its program.
    right_click_row(0);
    ASSERT_TRUE(app->context_menu);
    // Picks the menu entry by position, and separators count as actions in a QMenu. The text check
    // on the next line catches an entry added or removed above it before the wrong one is
    // triggered.
    QAction* again = app->context_menu->actions()[4];
    EXPECT_EQ(again->text(), "\U0001f4bf  Install Again");
    again->trigger();
    ASSERT_TRUE(wait_until([&] { return platform.emulator_commands().size() == 3; }));
    ASSERT_TRUE(import_done(4));
    test::run_posted_work();
    // The commands must equal those of the first install, including the path in "mount c": the
    // second run goes to the folder the game already has and not to a new one.
    EXPECT_EQ(typed(platform.emulator_commands()[2]), install);
    EXPECT_EQ(entry_string(*library()[0], "cd_exe"), "C:\\QUEST\\QUEST.EXE");
}

// The emulator run itself succeeds here. What counts as a failed install is that no program is
// found on C: afterwards.
TEST_F(CdInstall, AnInstallThatPutsNothingOnCLeavesNoGameAndSaysWhy) {
    installer_puts("");
    start();
    platform.choices.push_back(0);  // Install
    add_cd(game);
    // Two boxes are expected, the install question and then the report, and the question is taken
    // out before the report is read at index 0.
    ASSERT_TRUE(wait_until([&] { return platform.messages.size() == 2; }));
    ASSERT_NO_FATAL_FAILURE(take_install_question("Quest"));
    EXPECT_EQ(platform.messages[0].title, "Nothing Installed");
    EXPECT_EQ(platform.messages[0].text,
              "Quest was not installed: no program appeared on C: when its installer closed.\nThe game was not added.");
    EXPECT_TRUE(library().empty());
    // The folder made for C: must go again, so that a failed install leaves neither an entry nor
    // an empty folder behind.
    EXPECT_FALSE(fs::exists(paths().GAMES_DIR / "quest"));
}

// Uses the script from SetUp, which truncates args.txt, so the arguments read at the end are those
// of the game's run.
TEST_F(CdInstall, RunFromDiscOffersTheFirstDisksProgramsAndRunsFromDriveAWithEveryDisk) {
    start();
    platform.choices.push_back(1);  // Run from disc
    add_cd(game);
    ASSERT_TRUE(import_done());
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    IsoExePickerModal* picker = open_dialog<IsoExePickerModal>(*app);
    ASSERT_NO_FATAL_FAILURE(take_install_question("Quest"));
    // The installer never starts the game.
    ASSERT_EQ(picker->list()->count(), 1);
    // A floppy program is shown with its drive letter, while a program in the root of a lone CD is
    // shown as a bare name, as in "  RALLY.EXE".
    EXPECT_EQ(picker->list()->item(0)->text(), "  A:\\QUEST.EXE");
    ASSERT_TRUE(test::wait_active(picker));
    test::press_key(Qt::Key_Return);
    EXPECT_EQ(stored_library()[0]["cd_exe"], "A:\\QUEST.EXE");
    // Both disks are stored although only the first one offers a program, as the game may ask for
    // the second while it runs.
    EXPECT_EQ(stored_library()[0]["floppies"], Json::array({(game / "Disk 1.img").string(),
                                                            (game / "Disk 2.img").string()}));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Multi-Disc Game");
    EXPECT_TRUE(platform.messages[0].text.startsWith("Quest has 2 floppy disks:\n  Disk 1: Disk 1.img\n"))
        << platform.messages[0].text.toStdString();
    RenameModal* rename = open_dialog<RenameModal>(*app);
    ASSERT_NE(rename, nullptr);
    QTest::mouseClick(test::button(rename, QStringLiteral("Skip")), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }));
    // The fake emulator gives no version: it counts as classic DOSBox, which
    // takes one disk a drive.
    const std::string args = read_file(dir / "args.txt");
    // The expected text runs from the first mount to the program, so it also proves the order:
    // both disks are mounted before the drive is changed to A:. The "-c" lines are the options
    // between the commands, each on its own line in args.txt.
    EXPECT_NE(args.find("imgmount a \"" + (game / "Disk 1.img").string() + "\" -t floppy\n-c\nimgmount b \"" +
                        (game / "Disk 2.img").string() + "\" -t floppy\n-c\nA:\n-c\nQUEST.EXE\n"),
              std::string::npos)
        << args;
}


// Runs the same folder through the question twice. The second round also shows that a cancelled
// import leaves nothing that would make the folder count as already added, since no Duplicate
// question comes up.
TEST_F(CdInstall, CancelAddsNothingAndRunFromDiscAddsTheGameAsItIs) {
    installer_puts("");
    start();
    platform.choices.push_back(2);  // Cancel
    add_cd(game);
    ASSERT_TRUE(import_done());
    ASSERT_TRUE(wait_until([&] { return platform.messages.size() == 1; }));
    ASSERT_NO_FATAL_FAILURE(take_install_question("Quest"));
    EXPECT_TRUE(library().empty());
    // Checked together with the missing folder below: Cancel has to take effect before C: is made
    // and before the installer starts.
    EXPECT_TRUE(platform.emulator_commands().empty());
    EXPECT_FALSE(fs::exists(paths().GAMES_DIR / "quest"));

    platform.choices.push_back(1);  // Run from disc
    add_cd(game);
    // The count is 2 because the cancelled import was a worker too and the totals run through the
    // whole test.
    ASSERT_TRUE(import_done(2));
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(take_install_question("Quest"));
    ASSERT_EQ(library().size(), 1u);
    // The entry points at the chosen folder itself. A folder under GAMES_DIR comes with an
    // install.
    EXPECT_EQ(entry_string(*library()[0], "extracted_path"), game.string());
    EXPECT_TRUE(entry_string(*library()[0], "installer").empty());
}

// One program on one disc still opens the picker: without a name from the database or an earlier
// choice, the import does not decide on its own.
TEST_F(CdImport, CancelledPickerKeepsTheGameWithoutProgram) {
    const fs::path game = dir / "rally";
    make_disc(game / "rally.iso", {"RALLY.EXE"});
    start();
    add_cd(game);
    ASSERT_TRUE(import_done());
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    QTest::mouseClick(test::button(open_dialog<IsoExePickerModal>(*app), QStringLiteral("Cancel")), Qt::LeftButton);
    EXPECT_EQ(open_dialog<IsoExePickerModal>(*app), nullptr);
    EXPECT_EQ(open_dialog<RenameModal>(*app), nullptr);
    EXPECT_EQ(rows(), QStringList{"  Rally Championship"});
    EXPECT_EQ(stored_library()[0]["cd_exe"], "");
    // The list is empty altogether, which also shows that a disc without an installer brings up no
    // install question.
    EXPECT_TRUE(platform.messages.empty());  // one disc: no multi-disc message
    // Cancel starts no run, so the import remains the only worker.
    EXPECT_EQ(platform.workers_started(), 1);
}

TEST_F(CdImport, FolderWithoutImagesOrThatCannotBeListedIsReportedAndAddsNothing) {
    write_file(dir / "empty game" / "README.TXT", "no disc here");
    start();
    add_cd(dir / "empty game");
    // The path does not exist. It has to end in the same message as a folder without images, not
    // in an error of its own.
    add_cd(dir / "gone");  // removed after it was chosen
    // Two folders are two imports, so two workers are waited for even though neither adds a game.
    ASSERT_TRUE(import_done(2));
    ASSERT_TRUE(wait_until([&] { return platform.messages.size() == 2; }));
    for (const auto& m : platform.messages) {
        EXPECT_EQ(m.kind, "error");
        EXPECT_EQ(m.title, "No Disc Images Found");
        EXPECT_EQ(m.text, "No ISO, BIN, CUE, or IMG files found in that folder.");
    }
    EXPECT_TRUE(library().empty());
    // Stricter than an empty library: a failed import must not write the file at all.
    EXPECT_FALSE(fs::exists(paths().LIBRARY_FILE));
}

TEST_F(CdImport, InstalledGameWithoutDiscIsImportedInPlaceAndRemoveKeepsItsFolder) {
    const fs::path game = dir / "installed" / "rally";
    write_file(game / "RALLY.EXE", "MZ");
    write_file(game / "SETUP.EXE", "MZ");
    write_file(game / "DATA" / "TRACKS.DAT", "tracks");
    // Data files named like disc images hold no disc.
    write_file(game / "SOUND" / "MUSIC.BIN", std::string(40000, '\x55'));
    // Has the .IMG ending, but its content is no disc image, so it must not turn the folder into a
    // disc game.
    write_file(game / "INTRO.IMG", "frames");
    start();
    add_cd(game);
    ASSERT_TRUE(wait_until([&] { return open_dialog<RenameModal>(*app) != nullptr; }));

    // Saved before the name is asked for, built as an archive's game is.
    Json expected = Json::object();
    expected["id"] = "rally";
    expected["name"] = "Rally Championship";  // the database, asked by the folder's display name
    expected["archive_name"] = "rally";
    expected["extracted_path"] = game.string();
    expected["exe_path"] = "RALLY.EXE";
    expected["date_added"] = "2024-03-09";
    expected["cycles"] = "auto";
    expected["memsize"] = 8;
    // The database record for this game says nothing about xms and ems, so both are true by
    // default, just as cycles is "auto".
    expected["xms"] = true;
    expected["ems"] = true;
    // Comparing the dumped text checks the order of the fields and shows that there are no others:
    // no cd_isos, cd_mount or cd_exe for a game without a disc, and no last_played before the
    // first run.
    EXPECT_EQ(stored_library().dump(), Json::array({expected}).dump());
    EXPECT_EQ(rows(), QStringList{"  Rally Championship"});
    EXPECT_TRUE(platform.messages.empty());
    // Nothing copied or moved.
    EXPECT_FALSE(fs::exists(paths().GAMES_DIR));
    EXPECT_EQ(read_file(game / "DATA" / "TRACKS.DAT"), "tracks");

    QTest::mouseClick(test::button(open_dialog<RenameModal>(*app), QStringLiteral("Skip")), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }));
    // C: is the chosen folder itself, which matches the entry's extracted_path.
    EXPECT_NE(read_file(dir / "args.txt").find("mount c " + game.string() + "\n"), std::string::npos);

    // Remove says the folder stays, and it does.
    click_row(0);
    // Queued before the click, because the question is asked and answered within it.
    platform.answers.push_back(ui::Answer::Yes);
    QTest::mouseClick(app->btn_remove, Qt::LeftButton);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "yes_no");
    EXPECT_EQ(platform.messages[0].text,
              "Remove 'Rally Championship' from your library?\nThe game folder will not be deleted.");
    EXPECT_TRUE(library().empty());
    EXPECT_TRUE(fs::exists(game / "RALLY.EXE"));
    EXPECT_EQ(read_file(game / "DATA" / "TRACKS.DAT"), "tracks");
}

// Two programs side by side, with names that do not resemble the folder's, leave the detection
// without a clear winner.
TEST_F(CdImport, InstalledGameWithUnsureDetectionOpensThePickerThenTheRenameDialog) {
    const fs::path game = dir / "installed" / "pack";
    write_file(game / "GAMES" / "ALPHA.EXE", "MZ");
    write_file(game / "GAMES" / "BETA.EXE", "MZ");
    start();
    add_cd(game);
    ASSERT_TRUE(wait_until([&] { return open_dialog<ExePickerModal>(*app) != nullptr; }));
    // This differs from a disc game, which is in the library while its picker is still open.
    EXPECT_TRUE(library().empty());  // joins once a program is chosen
    ExePickerModal* picker = open_dialog<ExePickerModal>(*app);
    ASSERT_EQ(picker->list()->count(), 2);
    // The row says why after the path.
    const std::string first =
        picker->list()->item(0)->text().section(QStringLiteral("   ("), 0, 0).trimmed().toStdString();
    // The row's text has to be read before this key, as accepting the choice closes the picker.
    // The text was cut at the three spaces and bracket before the reason and then trimmed, which
    // leaves the path that exe_path must hold.
    QTest::keyClick(picker->list(), Qt::Key_Return);
    ASSERT_NE(open_dialog<RenameModal>(*app), nullptr);
    ASSERT_EQ(stored_library().size(), 1u);
    EXPECT_EQ(stored_library()[0]["exe_path"], first);
    EXPECT_EQ(stored_library()[0]["extracted_path"], game.string());
    open_dialog<RenameModal>(*app)->close();
}

TEST_F(CdImport, DiscWithoutProgramWarnsAndKeepsTheGame) {
    const fs::path game = dir / "demo_disc";
    // SETUP.EXE is enough for the install question but is not offered as a game's program, so
    // after Run from disc there is nothing left to pick and the warning takes the picker's place.
    make_disc(game / "demo.iso", {"SETUP.EXE", "README.TXT"});
    start();
    platform.choices.push_back(1);  // Run from disc
    add_cd(game);
    ASSERT_TRUE(import_done());
    ASSERT_TRUE(wait_until([&] { return platform.messages.size() == 2; }));
    // No database record matches, so the name is made from the folder: "demo_disc" becomes "Demo
    // Disc".
    ASSERT_NO_FATAL_FAILURE(take_install_question("Demo Disc"));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "warning");
    EXPECT_EQ(platform.messages[0].title, "No Exe Found in Disc");
    EXPECT_EQ(platform.messages[0].text, NO_EXE_TEXT);
    EXPECT_EQ(rows(), QStringList{"  Demo Disc"});
    EXPECT_EQ(stored_library()[0]["cd_exe"], "");
    EXPECT_EQ(open_dialog<IsoExePickerModal>(*app), nullptr);
}

// Holding the worker keeps the import running for as long as the test needs, so the second Add CD
// and the closing of the window both meet it reliably in that state.
TEST_F(CdImport, AnImportRunningAsTheWindowClosesIsAskedAboutAndItsGameJoins) {
    const fs::path game = dir / "rally";
    make_disc(game / "rally.iso", {"RALLY.EXE", "RALLYX.EXE"});
    start();
    platform.hold_workers = true;
    add_cd(game);
    EXPECT_TRUE(app->hint_label->text().contains("rally")) << app->hint_label->text().toStdString();
    // A second Add CD of the folder while it runs is refused.
    add_cd(game);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Import Running");
    platform.messages.clear();

    // The import goes on while the question is open, and ends before the close.
    platform.while_box_open = [&](const test::ScriptedPlatform::Message&) { platform.release_workers(); };
    platform.answers.push_back(ui::Answer::Yes);
    // close() returns true only if the window accepted the close. The question is answered within
    // this call, and the hook set above lets the held import finish while the question is open.
    ASSERT_TRUE(app->root()->close());
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Quit");
    // The library is read after the program is gone, so what the file holds is the final state and
    // not one that a later save could still change.
    program.reset();
    const Json stored = stored_library();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["extracted_path"], game.string());
    EXPECT_EQ(stored[0]["cd_exe"], "");  // chosen at its first launch
}

// No folder is queued, so the chooser gives none back and the click must end there, without a
// worker or a message.
TEST_F(CdImport, ChooserCancelledChangesNothing) {
    start();
    QTest::mouseClick(app->btn_add_cd, Qt::LeftButton);
    EXPECT_EQ(platform.workers_started(), 0);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(CdImport, ReimportAsksOnlyForTheSamePathAndNeverLeavesTwoEntriesWithOneId) {
    const fs::path first = dir / "a" / "rally";
    // The two folders share their last part, "rally", from which the id comes, but not their path.
    // This separates the two questions: "Same Name" for another path, "Duplicate" for the same
    // one.
    const fs::path second = dir / "b" / "rally";
    make_disc(first / "rally.iso", {"RALLY.EXE"});
    make_disc(second / "rally.iso", {"RALLY2.EXE"});
    // An unrelated game is there from the start. It has to stay at index 0 while the entry at
    // index 1 is replaced again and again.
    start("[" + game_json("keen", "Keen", (dir / "keen").string()) + "]");

    // ASSERT_* in a lambda leaves the lambda alone and needs it to return void. `workers` is the
    // running total, as for import_done.
    const auto import_and_pick = [&](const fs::path& folder, int workers) {
        add_cd(folder);
        ASSERT_TRUE(import_done(workers));
        ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
        QTest::keyClick(open_dialog<IsoExePickerModal>(*app)->list(), Qt::Key_Return);
        // Closing this dialog, unlike Skip, starts no game. The counts below depend on it: after
        // two imports the number of started workers is still 2.
        open_dialog<RenameModal>(*app)->close();
        test::delete_closed_windows();
    };
    import_and_pick(first, 1);
    // Same name, other path: asked about; Yes puts the new folder's entry in
    // place of the old one.
    platform.answers.push_back(ui::Answer::Yes);
    import_and_pick(second, 2);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Same Name");
    platform.messages.clear();
    Json stored = stored_library();
    // Two entries and not three: the new "rally" has taken the old one's place beside "keen".
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1]["extracted_path"], second.string());
    EXPECT_EQ(stored[1]["cd_exe"], "RALLY2.EXE");

    // The same path again: asked; No stops there.
    platform.answers.push_back(ui::Answer::No);
    add_cd(second);
    // Checked without waiting, as the same path is recognised before any worker is started. That
    // is why the worker count below has not moved after No.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "yes_no");
    EXPECT_EQ(platform.messages[0].title, "Duplicate");
    EXPECT_EQ(platform.messages[0].text, "'rally' is already in your library. Re-import it?");
    EXPECT_EQ(platform.workers_started(), 2);

    // Yes imports anew; the earlier entry gives way to the new one, which
    // keeps the program chosen for it and so launches at once.
    platform.answers.push_back(ui::Answer::Yes);
    add_cd(second);
    // The picker and the rename dialog are both passed over: the earlier entry for this path
    // already had RALLY2.EXE chosen.
    ASSERT_TRUE(wait_until([&] { return platform.emulator_commands().size() == 1; }));
    EXPECT_EQ(open_dialog<IsoExePickerModal>(*app), nullptr);
    stored = stored_library();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]["id"], "keen");
    EXPECT_EQ(stored[1]["id"], "rally");
    EXPECT_EQ(stored[1]["cd_exe"], "RALLY2.EXE");
    EXPECT_EQ(library().size(), 2u);
}

// The earlier entry is given values that a fresh import would not produce, such as memsize 64
// where the database says 8, so a setting that is lost on the way shows up as a difference.
TEST_F(CdImport, ReimportKeepsTheNameSettingsControllerMapAndChosenProgram) {
    const fs::path game = dir / "rally";
    make_disc(game / "CD" / "rally.iso", {"RALLY.EXE", "RALLYX.EXE"});
    Json earlier = Json::parse(game_json("rally", "My Rally", game.string()));
    earlier["archive_name"] = "rally";
    earlier["cycles"] = "max";
    earlier["memsize"] = 64;
    earlier["xms"] = false;
    earlier["ems"] = false;
    earlier["controller_map"] = Json{{"btn_a", "key_lctrl"}};
    earlier["cd_isos"] = {(game / "old.iso").string()};  // the disc has been renamed since
    earlier["cd_mount"] = true;
    // Not the program that the picker lists first, so keeping it cannot be confused with taking
    // the first one found.
    earlier["cd_exe"] = "RALLYX.EXE";
    start("[" + earlier.dump() + "]");
    // Looks at the library in memory and at the saved file alike, so a value kept in one and lost
    // in the other is caught.
    const auto expect_kept = [&] {
        for (const Library& games : {library(), *parse_library(read_file(paths().LIBRARY_FILE))}) {
            // Exactly one entry may have the id. The fatal check also protects the next statement,
            // which dereferences the result of find_if without testing it.
            ASSERT_EQ(std::count_if(games.begin(), games.end(), [](const Entry& e) { return entry_id(*e) == "rally"; }),
                      1);
            const Json& e =
                **std::find_if(games.begin(), games.end(), [](const Entry& e) { return entry_id(*e) == "rally"; });
            for (const char* kept : {"id", "name", "cycles", "memsize", "xms", "ems", "controller_map", "cd_exe"}) {
                EXPECT_EQ(e.at(kept), earlier.at(kept)) << kept;
            }
            // The one field that must not be kept: the stale path gives way to the image that is
            // in the folder now.
            EXPECT_EQ(e.at("cd_isos"), Json::array({(game / "CD" / "rally.iso").string()}));
        }
    };

    // Add CD, the same folder again: the chosen program runs, nothing is asked
    // but the re-import.
    platform.answers.push_back(ui::Answer::Yes);
    add_cd(game);
    ASSERT_TRUE(wait_until([&] { return platform.emulator_commands().size() == 1; }));
    EXPECT_EQ(open_dialog<IsoExePickerModal>(*app), nullptr);
    EXPECT_EQ(platform.messages.size(), 1u) << "the Duplicate question alone";
    const std::vector<std::string> cmd = platform.emulator_commands()[0];
    EXPECT_NE(std::find(cmd.begin(), cmd.end(), "RALLYX.EXE"), cmd.end());
    expect_kept();

    // In a batch.
    write_file(dir / "other" / "OTHER.EXE", "MZ");
    platform.answers.push_back(ui::Answer::Yes);
    // Goes to the import command directly, without the chooser. Two paths make it a batch, which
    // ends in a report instead of a launch.
    program->import_commands->import_paths({game, dir / "other"});
    // back() needs a message in the list. The Duplicate question from the first part is still
    // there, so the list cannot be empty.
    ASSERT_TRUE(wait_until([&] { return platform.messages.back().kind == "report"; }));
    // The game imported again is counted once, next to the new one from the other folder.
    EXPECT_EQ(library().size(), 2u);
    expect_kept();
}

// A batch opens no picker for a game it cannot decide on. It counts the game in the report and
// leaves the choice to the first launch, where the picker and the rename dialog then follow.
TEST_F(CdImport, BatchDiscGameWhoseProgramIsUnclearIsOfferedItsProgramsAtItsFirstLaunch) {
    const fs::path game = dir / "wing";
    write_file(game / "WING" / "WING.EXE", "MZ");
    make_disc(game / "CD" / "wing.iso", {"WING/WING.EXE", "MOVIES/PLAYER.EXE"});
    write_file(dir / "other" / "OTHER.EXE", "MZ");
    start();
    platform.answers.push_back(ui::Answer::Yes);
    program->import_commands->import_paths({game, dir / "other"});
    // The list starts empty here, so that is tested before back() is used.
    ASSERT_TRUE(wait_until([&] { return !platform.messages.empty() && platform.messages.back().kind == "report"; }));
    EXPECT_TRUE(platform.messages.back().text.contains("Games whose program is chosen at their first launch: 1\n"))
        << platform.messages.back().text.toStdString();
    platform.messages.clear();

    const int wing = rows().indexOf(QStringLiteral("  Wing"));
    // indexOf gives -1 when the row is missing, and clicking that row would make no sense, so the
    // check is fatal. Looking the row up also keeps the test free of the order in which the batch
    // added its games.
    ASSERT_GE(wing, 0);
    click_row(wing);
    QTest::mouseClick(app->btn_launch, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    IsoExePickerModal* picker = open_dialog<IsoExePickerModal>(*app);
    ASSERT_EQ(picker->list()->count(), 3);
    EXPECT_EQ(picker->list()->item(0)->text(), "  C:\\WING\\WING.EXE");
    EXPECT_TRUE(platform.messages.empty());
    // Rows count from 0, so this is the third one, D:\WING\WING.EXE.
    test::double_click_row(picker->list(), 2, Qt::LeftButton);
    QTest::mouseClick(test::button(open_dialog<RenameModal>(*app), QStringLiteral("Skip")), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return platform.emulator_commands().size() == 1; }));
    const std::vector<std::string> cmd = platform.emulator_commands()[0];
    // Both drives hold a WING.EXE, so the argument alone cannot tell which one was started. The
    // stored cd_exe at the end settles that.
    EXPECT_NE(std::find(cmd.begin(), cmd.end(), "WING.EXE"), cmd.end()) << ::testing::PrintToString(cmd);
    const auto stored =
        std::find_if(library().begin(), library().end(), [](const Entry& e) { return entry_name(*e) == "Wing"; });
    ASSERT_NE(stored, library().end());
    EXPECT_EQ(entry_string(**stored, "cd_exe"), "D:\\WING\\WING.EXE");
}

TEST_F(CdImport, ChangeExeOnADiscGameOffersTheDiscsProgramsAfreshAndStoresTheChoice) {
    const fs::path game = dir / "rally";
    make_disc(game / "rally.iso", {"RALLY.EXE", "RALLYX.EXE"});
    Json e = Json::parse(game_json("rally", "Rally", game.string()));
    e["cd_isos"] = {(game / "rally.iso").string()};
    e["cd_mount"] = true;
    e["cd_exe"] = "RALLY.EXE";
    start("[" + e.dump() + "]");

    // The disc is read on a worker: until it runs, the window shows nothing.
    platform.hold_workers = true;
    right_click_row(0);
    ASSERT_TRUE(app->context_menu);
    // The position in the menu decides which action runs, so an entry added above this one changes
    // what the test triggers.
    app->context_menu->actions()[2]->trigger();  // Change EXE
    EXPECT_EQ(platform.workers_started(), 1);
    // Gives a dialog or message that was wrongly posted too early the chance to appear before the
    // next two lines look for it.
    test::run_posted_work();
    EXPECT_EQ(open_dialog<IsoExePickerModal>(*app), nullptr);
    EXPECT_TRUE(platform.messages.empty());
    platform.release_workers();
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    IsoExePickerModal* picker = open_dialog<IsoExePickerModal>(*app);
    ASSERT_EQ(picker->list()->count(), 2);
    EXPECT_EQ(picker->list()->item(0)->text(), "  RALLY.EXE");
    EXPECT_EQ(picker->list()->item(1)->text(), "  RALLYX.EXE");
    // Row 1 is the second program, so the stored value really changes from the RALLY.EXE the entry
    // started with.
    test::double_click_row(picker->list(), 1, Qt::LeftButton);
    EXPECT_EQ(stored_library()[0]["cd_exe"], "RALLYX.EXE");
    EXPECT_EQ(stored_library()[0]["exe_path"], "");
    RenameModal* rename = open_dialog<RenameModal>(*app);
    ASSERT_NE(rename, nullptr);
    QTest::mouseClick(test::button(rename, QStringLiteral("OK")), Qt::LeftButton);
    // The second worker is the game's run: OK in the rename dialog leads to the launch just as
    // Skip does.
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }));
    EXPECT_NE(read_file(dir / "args.txt").find("\nRALLYX.EXE\n"), std::string::npos);

    // A disc that can no longer be read says so.
    write_file(game / "rally.iso", "gone bad");
    // The image was overwritten with plain text, and the menu is opened again on the same entry.
    // The warning shows that the disc is read at each Change EXE and that the two programs found
    // before are not reused.
    right_click_row(0);
    app->context_menu->actions()[2]->trigger();
    ASSERT_TRUE(wait_until([&] { return !platform.messages.empty(); }));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "warning");
    EXPECT_EQ(platform.messages[0].title, "No Exe Found in Disc");
    EXPECT_EQ(open_dialog<IsoExePickerModal>(*app), nullptr);
}

TEST_F(CdImport, SheetWithItsTracksIsOneDiscAndItsProgramsKeepTheirFolders) {
    const fs::path game = dir / "sheet game";
    fs::create_directories(game);
    // The plain image is made outside the game's folder. Inside it, the image would be found as a
    // disc of its own beside the sheet.
    make_disc(dir / "made" / "data.iso", {"GAME/GAME.EXE", "INSTALL/SETUP.EXE", "INSTALL/GAME.EXE", "README.TXT"});
    test::write_raw_bin(dir / "made" / "data.iso", game / "Game (Track 1).bin");
    test::write_silent_audio_track(game / "Game (Track 2).bin", 2);
    test::write_cue_sheet(game / "Game.cue", "Game (Track 1).bin", "Game (Track 2).bin");
    start();
    add_cd(game);
    ASSERT_TRUE(import_done());
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    // The sheet stands for the disc. Its two .bin tracks must not be listed as further discs.
    EXPECT_EQ(stored_library()[0]["cd_isos"], Json::array({(game / "Game.cue").string()}));
    IsoExePickerModal* picker = open_dialog<IsoExePickerModal>(*app);
    // Two programs share the name GAME.EXE, so the rows show their folders. INSTALL/SETUP.EXE is
    // not offered, and the empty message list checked below shows that it brings up no install
    // question here either.
    ASSERT_EQ(picker->list()->count(), 2);
    EXPECT_EQ(picker->list()->item(0)->text(), "  \\GAME\\GAME.EXE");
    EXPECT_EQ(picker->list()->item(1)->text(), "  \\INSTALL\\GAME.EXE");

    test::double_click_row(picker->list(), 1, Qt::LeftButton);
    EXPECT_EQ(stored_library()[0]["cd_exe"], "\\INSTALL\\GAME.EXE");
    EXPECT_TRUE(platform.messages.empty()) << "one disc: no multi-disc message";
    QTest::mouseClick(test::button(open_dialog<RenameModal>(*app), QStringLiteral("Skip")), Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }));
    // "\INSTALL\GAME.EXE" is typed as three commands: D:, cd \INSTALL, GAME.EXE. The sheet's path
    // is in quotes, as it contains a space.
    EXPECT_NE(read_file(dir / "args.txt")
                  .find("imgmount D \"" + (game / "Game.cue").string() + "\" -t iso\n-c\nD:\n-c\ncd \\INSTALL\n-c\nGAME.EXE\n"),
              std::string::npos)
        << read_file(dir / "args.txt");
}

TEST_F(CdImport, DiscSetOfSheetsCountsItsRealDiscsInOrder) {
    const fs::path game = dir / "set";
    fs::create_directories(game);
    make_disc(dir / "made" / "one.iso", {"GAME.EXE"});
    make_disc(dir / "made" / "two.iso", {"DISC2.TXT"});
    // Each disc has a .bin and a .cue of the same name, so the folder holds four files but two
    // discs, and the message must name the sheets.
    for (const auto& [made, disc] : {std::pair{"one.iso", "Game (Disc 1)"}, std::pair{"two.iso", "Game (Disc 2)"}}) {
        test::write_raw_bin(dir / "made" / made, game / (std::string(disc) + ".bin"));
        test::write_cue_sheet(game / (std::string(disc) + ".cue"), std::string(disc) + ".bin");
    }
    start();
    add_cd(game);
    ASSERT_TRUE(import_done());
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    QTest::keyClick(open_dialog<IsoExePickerModal>(*app)->list(), Qt::Key_Return);
    ASSERT_EQ(platform.messages.size(), 1u);
    // mid(0, 3) takes the heading and the two disc lines. The closing lines are left to the tests
    // that compare the whole text.
    EXPECT_EQ(platform.messages[0].text.split('\n').mid(0, 3),
              (QStringList{"Set has 2 discs:", "  Disc 1: Game (Disc 1).cue", "  Disc 2: Game (Disc 2).cue"}));
    open_dialog<RenameModal>(*app)->close();
}

// The installed copy and the disc both have WING\WING.EXE, so drive letters are needed to tell the
// rows apart and to run the chosen one from the right place.
TEST_F(CdImport, GameInstalledBesideItsDiscOffersBothDrivesAndRunsEachFromItsOwn) {
    const fs::path game = dir / "wing";
    write_file(game / "WING" / "WING.EXE", "MZ");
    write_file(game / "WING" / "WING.CFG", "C:\\WING");
    make_disc(game / "CD" / "wing.iso", {"WING/WING.EXE", "MOVIES/PLAYER.EXE"});
    start();
    add_cd(game);
    ASSERT_TRUE(import_done());
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    // The program on C: comes first, then those on D: by path. The row numbers passed to `choose`
    // below count on this order.
    const QStringList offered = {"  C:\\WING\\WING.EXE", "  D:\\MOVIES\\PLAYER.EXE", "  D:\\WING\\WING.EXE"};
    const auto rows_of = [](IsoExePickerModal* picker) {
        QStringList out;
        for (int i = 0; i < picker->list()->count(); ++i) {
            out << picker->list()->item(i)->text();
        }
        return out;
    };
    EXPECT_EQ(rows_of(open_dialog<IsoExePickerModal>(*app)), offered);
    EXPECT_EQ(rows(), QStringList{"  Wing"});
    EXPECT_EQ(stored_library()[0]["cd_isos"], Json::array({(game / "CD" / "wing.iso").string()}));

    // `runs` is the part of the commands that depends on the chosen row. The mounts before it and
    // the `exit` after it are the same for both drives.
    const auto choose = [&](int row, const std::string& runs) {
        ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
        test::double_click_row(open_dialog<IsoExePickerModal>(*app)->list(), row, Qt::LeftButton);
        QTest::mouseClick(test::button(open_dialog<RenameModal>(*app), QStringLiteral("Skip")), Qt::LeftButton);
        const std::string typed = "mount c " + game.string() + "\n-c\nimgmount D " + (game / "CD" / "wing.iso").string() +
                                  " -t iso\n-c\n" + runs;
        // The file is polled because the emulator writes it on its own time, and after the first
        // choice it still holds the previous run's arguments until the next run replaces them.
        EXPECT_TRUE(wait_until([&] { return read_file(dir / "args.txt").find(typed + "exit\n") != std::string::npos; }))
            << read_file(dir / "args.txt");
        test::delete_closed_windows();
    };
    choose(0, "C:\n-c\ncd \\WING\n-c\nWING.EXE\n-c\n");
    EXPECT_EQ(stored_library()[0]["cd_exe"], "C:\\WING\\WING.EXE");

    // Change EXE offers both drives again.
    right_click_row(0);
    app->context_menu->actions()[2]->trigger();
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    EXPECT_EQ(rows_of(open_dialog<IsoExePickerModal>(*app)), offered);
    // C: stays mounted when the program comes from the disc, so the game can still reach its
    // installed files.
    choose(1, "D:\n-c\ncd \\MOVIES\n-c\nPLAYER.EXE\n-c\n");
    EXPECT_EQ(stored_library()[0]["cd_exe"], "D:\\MOVIES\\PLAYER.EXE");
}

// The folder's DOSBOX.CONF already says which images to mount and what to start, so neither the
// picker nor the rename dialog is needed and the game launches at once.
TEST_F(CdImport, TheGamesOwnConfigurationNamesItsDiscsProgramAndSettings) {
    const fs::path game = dir / "speedway";
    make_disc(game / "data" / "disc" / "b.iso", {"RALLY/RALLY.EXE", "OTHER.EXE"});
    make_disc(game / "data" / "disc" / "a.iso", {"EXTRA.EXE"});
    write_file(game / "DOSBOX.CONF", "[cpu]\ncycles=fixed 9000\n[autoexec]\nmount c .\nimgmount d data/disc/b.iso data/disc/a.iso -t cdrom\n"
                                     "d:\ncd rally\nrally.exe\nexit\n");
    start();
    add_cd(game);
    ASSERT_TRUE(wait_until([&] { return platform.emulator_commands().size() == 1; }));
    EXPECT_EQ(open_dialog<IsoExePickerModal>(*app), nullptr);
    EXPECT_EQ(open_dialog<RenameModal>(*app), nullptr);
    const Json stored = stored_library()[0];
    // The order is the one on the imgmount line, b.iso before a.iso, and not that of the names.
    // The relative paths there have been resolved, so the expected ones go through canonical as
    // well.
    EXPECT_EQ(stored["cd_isos"], Json::array({fs::canonical(game / "data" / "disc" / "b.iso").string(),
                                              fs::canonical(game / "data" / "disc" / "a.iso").string()}));
    // Put together from "d:", "cd rally" and "rally.exe". The folder and file keep the lower case
    // of the configuration although the disc has them in capitals.
    EXPECT_EQ(stored["cd_exe"], "D:\\rally\\rally.exe");
    // Taken over as written, with the word "fixed", and not cut down to the number.
    EXPECT_EQ(stored["cycles"], "fixed 9000");
    EXPECT_EQ(platform.messages.size(), 1u) << "the multi-disc message";
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }));
    EXPECT_NE(read_file(dir / "args.txt").find("D:\n-c\ncd \\rally\n-c\nrally.exe\n-c\nexit\n"), std::string::npos)
        << read_file(dir / "args.txt");
}

// The real emulator, headless: a disc game imported from a folder holding an
// ISO, its batch file on D: writing to C:.
class RealDosboxCd : public test::AppFixture {
protected:
    // Derives from AppFixture and not from CdImport, so no fake `dosbox` and no narrowed PATH
    // stand in the way of the installed emulator.
    void SetUp() override { use_real_dosbox(); }
};

TEST_F(RealDosboxCd, ImportedDiscGameRunsFromD) {
    const fs::path content = dir / "content";
    write_file(content / "DATA" / "HELLO.TXT", "hello from the disc\r\n");
    // The batch file leaves its proof on C:, which is the game's folder, so the copy can be read
    // from outside once the emulator has closed.
    write_file(content / "PLAYDISC.BAT", "@echo off\r\ncopy D:\\DATA\\HELLO.TXT C:\\SAVED.TXT\r\n");
    const fs::path game = dir / "my cd games" / "hello_cd";
    test::make_iso(content, game / "hello.iso");
    start();
    // Without an emulator no launch could follow, so the test stops here and does not wait for a
    // run that cannot come.
    ASSERT_FALSE(program->emulators.empty());
    platform.chosen_folders.push_back(game);
    QTest::mouseClick(app->btn_add_cd, Qt::LeftButton);
    ASSERT_TRUE(wait_until([&] { return open_dialog<IsoExePickerModal>(*app) != nullptr; }));
    QTest::keyClick(open_dialog<IsoExePickerModal>(*app)->list(), Qt::Key_Return);
    QTest::mouseClick(test::button(open_dialog<RenameModal>(*app), QStringLiteral("Skip")), Qt::LeftButton);
    // Waits for the import and the game's run, with a time limit of its own because a real
    // emulator has to start, run the batch file and close.
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 2; }, 60000));
    // The text exists on the disc alone until the batch file copies it, so finding it here, line
    // ending included, shows that both drives were mounted and the program ran.
    EXPECT_EQ(read_file(game / "SAVED.TXT"), "hello from the disc\r\n");
    EXPECT_TRUE(platform.messages.empty());
}

}  // namespace
}  // namespace tavrin
