// Importing games from archives through the main window: real archives, a
// small games database, a fake emulator that records its arguments.
#include <gmock/gmock.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <map>

#include "common/fs_paths.h"
#include "common/process.h"
#include "detection/exe_detection.h"
#include "dialogs/exe_picker_modal.h"
#include "dialogs/rename_modal.h"
#include "importing/archive_import.h"
#include "library/library_file.h"
#include "support/app_fixture.h"
#include "support/archive_builder.h"
#include "support/dialog_driver.h"
#include "support/dos_disk_builder.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::ArchiveKind;
using test::file_member;
using test::open_dialog;
using test::read_file;
using test::shell;
using test::shell_quote;
using test::wait_until;
using test::write_file;
using ::testing::StartsWith;

// Plays the user of a whole main window: a test starts the app on a library given as JSON, queues
// the answers to choosers and questions, clicks Add Zip or drops files, and then waits for a
// dialog, the workers or a batch's report. What came of it is read from the library in memory,
// from the library file and from the folders under the games folder. Answers have to be queued
// before the step that asks for them, since the scripted platform takes them while the click or
// drop is still being handled. Holding the workers keeps imports under way for as long as a test
// needs to look at them.
constexpr const char* GAMES_DB = R"({"games": {
  "doom": {"title": "DOOM", "cycles": 20000, "memsize": 24, "xms": false, "ems": true},
  "keen": {"title": "Commander Keen", "memsize": 4, "ems": 0},
  "hexen": {"title": "Hexen", "memsize": "lots"},
  "heretic": {"title": "Heretic", "cycles": "max", "xms": null}
}})";

// The folders below are built from `dir`, which belongs to the base class and so exists before
// these members are initialised. Tests call start() themselves, because many must first prepare a
// library file or game folders that the window finds when it opens.
class ArchiveImport : public test::AppFixture {
protected:
    fs::path bin = dir / "bin";
    fs::path archives = dir / "archives";
    // Optional so that it can be made late in SetUp, after 7z was looked up on the ordinary PATH.
    // As a member it stays in force for the whole test.
    std::optional<test::ScopedPath> path_guard;

    // The order matters: 7z is searched for first, linked into `bin`, and PATH is narrowed after
    // that. Narrowed earlier, the search would find nothing. The games database is in place before
    // a test can call start().
    void SetUp() override {
        // PATH holds the fake emulator and the real 7-Zip only.
        const std::optional<fs::path> seven_zip = find_on_path("7z");
        ASSERT_TRUE(seven_zip) << "7z is installed by scripts/setup.sh";
        fs::create_directories(bin);
        fs::create_directories(archives);
        // A link to the one program, not its whole folder on PATH: an emulator installed beside 7z
        // would otherwise be within reach as well.
        fs::create_symlink(*seven_zip, bin / "7z");
        // The script writes its arguments one per line and overwrites the file at each launch, so
        // args.txt tells of the latest launch. Checks that end in a newline therefore match a
        // whole argument and not the beginning of a longer one.
        test::write_script(bin / "dosbox", "printf '%s\\n' \"$@\" > \"" + (dir / "args.txt").string() + "\"\nexit 0\n");
        path_guard.emplace(bin.string());
        write_file(paths().EXODOS_FILE, GAMES_DB);
    }

    fs::path make_archive(const std::string& name, ArchiveKind kind, const std::vector<test::Member>& members) {
        const fs::path file = archives / name;
        test::write_archive(file, kind, members);
        return file;
    }

    // One ZIP archive NAME.zip holding NAME.EXE for each name.
    std::vector<fs::path> small_archives(std::initializer_list<const char*> names) {
        // One archive holds one program, so the import has a clear winner and no picker comes up.
        // small_archives({"a", "b"}) gives a.zip with a.EXE and b.zip with b.EXE.
        std::vector<fs::path> out;
        for (const char* name : names) {
            out.push_back(make_archive(std::string(name) + ".zip", ArchiveKind::Zip,
                                       {file_member(std::string(name) + ".EXE", "MZ")}));
        }
        return out;
    }

    // Packs `files` (relative path, content) with the real 7-Zip.
    fs::path make_7z(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
        const fs::path src = dir / ("7z-" + name);
        for (const auto& [rel, content] : files) {
            write_file(src / rel, content);
        }
        const fs::path file = archives / name;
        // Packing from inside the source folder stores the members under relative paths such as
        // GAME/TEXT.EXE. EXPECT is used because the function returns a value, which an ASSERT
        // cannot do; a failed packing is recorded and the test goes on.
        EXPECT_EQ(shell("cd " + shell_quote(src.string()) + " && 7z a " + shell_quote(file.string()) + " . >/dev/null"),
                  0);
        return file;
    }

    // Add Zip, with the chooser answered by `archive`.
    void add_zip(const fs::path& archive) {
        // The answer is queued first because the chooser opens within the click. Questions asked
        // before an import starts are also answered by the time this returns, while the unpacking
        // goes on in a worker: use settle() or wait_for_dialog() before looking at its result.
        platform.chosen_files.push_back(archive);
        QTest::mouseClick(app->btn_add_zip, Qt::LeftButton);
    }

    // Waits until every import (and launch) started so far has ended and the
    // window has taken what they handed over.
    void settle() {
        // Equal counts say that the workers are done, not that the window knows of it: results
        // arrive as posted events, which the calls below deliver. Without them a test could look
        // at the library before the game has joined. A failed ASSERT here leaves settle() but not
        // the test that called it.
        ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == platform.workers_started(); }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    }

    // Gives nullptr when the time runs out, so callers check the pointer with ASSERT_NE before
    // they use it. The dialog is looked up afresh after the wait instead of being kept from inside
    // it.
    template <typename Dialog>
    Dialog* wait_for_dialog() {
        wait_until([&] { return open_dialog<Dialog>(app->root()) != nullptr; });
        return open_dialog<Dialog>(app->root());
    }

    // Puts kind and title together, as in "yes_no: Duplicate", so that one comparison checks which
    // boxes were shown, how many and in what order.
    std::vector<std::string> message_titles() const {
        std::vector<std::string> out;
        for (const auto& m : platform.messages) {
            out.push_back(m.kind + ": " + m.title.toStdString());
        }
        return out;
    }

    // A file that does not parse reads as an empty library here. Tests that must tell "nothing
    // saved" from "saved but empty" look for the file itself as well.
    Library saved_library() const { return parse_library(read_file(paths().LIBRARY_FILE)).value_or(Library{}); }

    // Counts instead of searching, so that a re-import that leaves two entries with one id is
    // noticed.
    static size_t count_id(const Library& library, const std::string& id) {
        return std::count_if(library.begin(), library.end(), [&](const Entry& e) { return entry_id(*e) == id; });
    }

    fs::path games(const std::string& folder) const { return paths().GAMES_DIR / folder; }

    // A game kept in a folder of its own outside the games folder, as Add
    // CD adds it.
    static std::string folder_game_json(const std::string& id, const std::string& name, const fs::path& folder) {
        // Takes the usual entry and replaces its archive name by the bare id. A game "doom" added
        // this way carries "doom", not "doom.zip", so importing doom.zip is not taken for the same
        // archive again.
        Json e = Json::parse(game_json(id, name, folder.string()));
        e["archive_name"] = id;
        return e.dump();
    }

    // Drops local files (and any other links) onto the list.
    void drop(const std::vector<fs::path>& files, const QList<QUrl>& others = {}) {
        // The events keep just a pointer to the mime data, so it has to live until both have been
        // handled. A question that a drop leads to is answered from platform.answers before this
        // returns; queue the answers first.
        QMimeData mime;
        QList<QUrl> urls;
        for (const fs::path& f : files) {
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(f.string())));
        }
        mime.setUrls(urls + others);
        QWidget* target = app->listbox->viewport();
        const QPointF at = target->rect().center();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The drop follows only if the drag was accepted on entering, the order in which a real
        // drag arrives.
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        ASSERT_TRUE(dropped.isAccepted());
        QCoreApplication::sendPostedEvents();  // the import starts after the drop has ended
    }

    // The batch's closing report, once it is shown.
    const test::ScriptedPlatform::Message* wait_for_report() {
        // Finds the first report in the list. A test that expects another one later has to clear
        // the messages in between, or it gets the earlier one again. The pointer leads into
        // platform.messages, so read it before that list is cleared.
        const auto report = [&]() -> const test::ScriptedPlatform::Message* {
            for (const auto& m : platform.messages) {
                if (m.kind == "report") {
                    return &m;
                }
            }
            return nullptr;
        };
        wait_until([&] { return report() != nullptr; }, 60000);
        return report();
    }
};

// Follows one import from the chooser to the launch. DOOM.EXE is the lone program in the archive,
// so no picker is needed and the game is stored while the name dialog is still open.
TEST_F(ArchiveImport, ClearWinnerIsSavedBeforeNamingAndSkipLaunchesIt) {
    start();
    const fs::path archive = make_archive("doom.zip", ArchiveKind::Zip,
                                          {file_member("DOOM/DOOM.EXE", "MZ"), file_member("DOOM/DOOM1.WAD", "IWAD")});
    add_zip(archive);
    ASSERT_EQ(platform.choosers.size(), 1u);
    EXPECT_EQ(platform.choosers[0].title, "Select a game archive");
    EXPECT_THAT(platform.choosers[0].text.toStdString(), StartsWith("Archives (*.zip *.7z *.rar *.tar "));

    RenameModal* rename = wait_for_dialog<RenameModal>();
    ASSERT_NE(rename, nullptr);
    // Stored and shown before the name is asked for.
    const Library saved = saved_library();
    ASSERT_EQ(saved.size(), 1u);
    // The entry is compared as text, which also catches a field too many or one of another type:
    // the database's number 20000 has to be stored as the string "20000", while memsize stays a
    // number.
    Json expected = Json::object();
    expected["id"] = "doom";
    expected["name"] = "DOOM";
    expected["archive_name"] = "doom.zip";
    expected["extracted_path"] = games("doom").string();
    expected["exe_path"] = "DOOM/DOOM.EXE";
    expected["date_added"] = "2024-03-09";
    expected["cycles"] = "20000";
    expected["memsize"] = 16;
    expected["xms"] = false;
    expected["ems"] = true;
    expected["archive_path"] = archive.string();
    EXPECT_EQ(saved[0]->dump(), expected.dump());
    EXPECT_EQ(rows(), QStringList{"  DOOM"});
    EXPECT_EQ(rename->name_entry()->text(), "DOOM");
    EXPECT_EQ(platform.workers_started(), 1);  // nothing launched yet

    QTest::mouseClick(test::button(rename, "Skip"), Qt::LeftButton);
    settle();
    // The first worker was the import; the second is the launch that Skip leads to.
    EXPECT_EQ(platform.workers_started(), 2);
    const std::string args = read_file(dir / "args.txt");
    // Drive C: is the folder the program lies in, games/doom/DOOM, not the folder the archive was
    // unpacked to.
    EXPECT_NE(args.find("mount c " + games("doom/DOOM").string() + "\n"), std::string::npos) << args;
    EXPECT_NE(args.find("DOOM.EXE"), std::string::npos) << args;
    EXPECT_EQ(rows(), QStringList{"  DOOM"});
    EXPECT_TRUE(platform.messages.empty());
}

// An import that ends just as the window closes: its game joins quietly
// (its program left for the first launch when unsure), nothing is asked or
// launched, and no folder is left without its game.
// A game the database does not know is named as its own files state it,
// else by its archive's name with the words split as written; a known game
// keeps the database's title whatever its files say.
TEST_F(ArchiveImport, UnknownGamesAreNamedByTheirFileIdDizOrTheirArchivesWords) {
    start();
    // Each row takes its name by another way. crush2 has an empty first line, then a title between
    // stars whose description after the dash is dropped. LordOfTheRings has no description file
    // and is split at its capitals. mm3 keeps its description in a subfolder under a lower-case
    // name. doom is in the database, so "Doom shareware v1.9" is passed over for "DOOM".
    const struct {
        const char* archive;
        std::vector<test::Member> members;
        const char* name;
    } cases[] = {
        {"crush2.zip",
         {file_member("CRUSH2.EXE", "MZ"),
          file_member("FILE_ID.DIZ", "\r\n  *** Crusher Castle II v1.1 *** - a maze game\r\n(c) 1993 Solsoft\r\n")},
         "Crusher Castle II v1.1"},
        {"LordOfTheRings.zip", {file_member("LOTR.EXE", "MZ")}, "Lord Of The Rings"},
        {"mm3.zip",
         {file_member("MM3/MM3.EXE", "MZ"), file_member("MM3/file_id.diz", "Might and Magic III\n")},
         "Might and Magic III"},
        {"arty.zip", {file_member("ARTY.EXE", "MZ"), file_member("FILE_ID.DIZ", "\xdb\xdb ARTY \xdb\xdb\r\n")}, "Arty"},
        {"doom.zip", {file_member("DOOM.EXE", "MZ"), file_member("FILE_ID.DIZ", "Doom shareware v1.9\r\n")}, "DOOM"},
    };
    for (const auto& c : cases) {
        add_zip(make_archive(c.archive, ArchiveKind::Zip, c.members));
        RenameModal* rename = wait_for_dialog<RenameModal>();
        ASSERT_NE(rename, nullptr) << c.archive;
        EXPECT_EQ(rename->name_entry()->text(), c.name) << c.archive;
        // A game that joins goes to the end of the library, so back() is the one just imported.
        EXPECT_EQ(entry_name(*library().back()), c.name) << c.archive;
        // Closed before the next round, whose wait_for_dialog() could otherwise find this dialog
        // instead of the new one.
        rename->close();
        settle();
    }
}

TEST_F(ArchiveImport, AnImportThatEndsAsTheWindowClosesJoinsQuietly) {
    struct Case {
        const char* archive;
        std::vector<test::Member> members;
        const char* id;
        const char* exe_path;
    };
    // The second archive holds two programs with nothing to prefer one. With the window open that
    // would bring up the picker; here the game is stored with an empty exe_path instead.
    const Case cases[] = {
        {"doom.zip", {file_member("DOOM/DOOM.EXE", "MZ")}, "doom", "DOOM/DOOM.EXE"},
        {"pack.zip", {file_member("ALPHA.EXE", "MZ"), file_member("BETA.EXE", "MZ")}, "pack", ""},
    };
    for (const Case& c : cases) {
        start();
        add_zip(make_archive(c.archive, ArchiveKind::Zip, c.members));
        platform.wait_for_workers();  // its end is handed over, not yet taken in
        // close() returning true shows that no question held the window back, although the
        // import's result had not been taken in yet.
        ASSERT_TRUE(app->root()->close()) << c.archive;
        // Ends the program, so the entries checked next come from the file. The next round's
        // start() reads that same file, which is why two games are there at the end.
        program.reset();

        const Library saved = saved_library();
        ASSERT_FALSE(saved.empty()) << c.archive;
        EXPECT_EQ(entry_id(*saved.back()), c.id);
        EXPECT_EQ(entry_string(*saved.back(), "exe_path"), c.exe_path) << c.archive;
        EXPECT_TRUE(fs::exists(games(c.id)));
    }
    EXPECT_EQ(saved_library().size(), 2u);
    // The text after << is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(platform.messages.empty()) << message_titles().front();
    EXPECT_EQ(platform.workers_started(), 2);  // the two imports, and no launch
}

TEST_F(ArchiveImport, UnsureDetectionOpensTheRankedPickerAndCancelAddsNothing) {
    start();
    const fs::path archive = make_archive("pack.tar.gz", ArchiveKind::TarGz,
                                          {file_member("GAMES/ALPHA.EXE", "MZ"), file_member("GAMES/BETA.EXE", "MZ"),
                                           file_member("GAMES/SETUP.EXE", "MZ")});
    add_zip(archive);
    ExePickerModal* picker = wait_for_dialog<ExePickerModal>();
    ASSERT_NE(picker, nullptr);
    QStringList shown;
    for (int i = 0; i < picker->list()->count(); ++i) {
        shown << picker->list()->item(i)->text();
    }
    // Each row says in words why it ranks there, where anything says; the
    // likeliest is first.
    const ExeDetection found = detect_exe(games("pack"), "pack");
    QStringList ranked;
    for (size_t i = 0; i < found.candidates.size(); ++i) {
        const std::string why = found.reasons[i].empty() ? "" : "   (" + found.reasons[i] + ")";
        // lexically_relative() compares paths as text. The base is made canonical to fit the
        // candidates' resolved paths; with a temporary folder reached through a link the rows
        // would otherwise begin with "../".
        ranked << "  " + QString::fromStdString(
                             found.candidates[i].lexically_relative(fs::canonical(games("pack"))).string() + why);
    }
    EXPECT_EQ(shown, ranked);
    EXPECT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], "  GAMES/ALPHA.EXE");
    EXPECT_EQ(picker->list()->currentRow(), 0) << "the likeliest is selected";
    EXPECT_EQ(shown[2], "  GAMES/SETUP.EXE   (a set-up program)");

    QTest::mouseClick(test::button(picker, "Cancel"), Qt::LeftButton);
    settle();
    // Cancel leaves no entry and writes no library file, yet what was unpacked stays on disk. The
    // worker count of 1 shows that nothing was launched either.
    EXPECT_TRUE(library().empty());
    EXPECT_FALSE(fs::exists(paths().LIBRARY_FILE));
    EXPECT_TRUE(fs::exists(games("pack/GAMES/ALPHA.EXE")));
    EXPECT_EQ(platform.workers_started(), 1);
}

TEST_F(ArchiveImport, PickerStoresTheImportedGameInPlaceOfAnOlderOneWithItsId) {
    fs::create_directories(games("pack"));
    Json old_pack = Json::parse(game_json("pack", "Old Pack", games("pack").string()));
    old_pack["archive_name"] = "pack.tar.gz";
    // The older entry has the same id, archive name and folder as the import to come. The second
    // game, hex, is there to show that other entries survive and where the replaced one ends up.
    start("[" + old_pack.dump() + "," + game_json("hex", "Hexen", "/y") + "]");
    const fs::path archive = make_archive("pack.tar.gz", ArchiveKind::TarGz,
                                          {file_member("ALPHA.EXE", "MZ"), file_member("BETA.EXE", "MZ")});
    platform.answers.push_back(ui::Answer::Yes);  // the same archive again
    add_zip(archive);
    ExePickerModal* picker = wait_for_dialog<ExePickerModal>();
    ASSERT_NE(picker, nullptr);
    // A row reads like "  ALPHA.EXE   (reason)". Cutting at the three spaces and the bracket and
    // trimming the rest leaves the path, which must be what the entry stores as exe_path.
    const QString first = picker->list()->item(0)->text().section(QStringLiteral("   ("), 0, 0).trimmed();
    QTest::keyClick(picker->list(), Qt::Key_Return);

    // Memory and file are checked alike. The older pack was first in the library and the imported
    // one is last: it is taken out and appended, not changed in place.
    for (const Library& library : {library(), saved_library()}) {
        ASSERT_EQ(library.size(), 2u);
        EXPECT_EQ(entry_id(*library[0]), "hex");
        EXPECT_EQ(entry_id(*library[1]), "pack");
        EXPECT_EQ(entry_string(*library[1], "archive_name"), "pack.tar.gz");
        EXPECT_EQ(entry_string(*library[1], "exe_path"), first.toStdString());
    }
    EXPECT_EQ(rows(), (QStringList{"  Hexen", "  Old Pack"}));  // the name given stays
    RenameModal* rename = open_dialog<RenameModal>(app->root());
    ASSERT_NE(rename, nullptr);
    rename->close();
}

TEST_F(ArchiveImport, ArchiveWithoutExeEndsInNoExecutableFoundAndItsFolderIsGone) {
    start();
    const fs::path data_only = make_archive("data.zip", ArchiveKind::Zip,
                                            {file_member("DATA/LEVELS.DAT", "x"), file_member("README.TXT", "y")});
    // Files named like programs that are none: a Mac's attribute records, an
    // empty file, an .exe without a DOS program's mark.
    const fs::path no_program =
        make_7z("junk.7z", {{"__MACOSX/GAME/._GAME.EXE", "MZ"}, {"GAME/._GAME.EXE", "MZ"}, {"GAME/EMPTY.COM", ""},
                            {"GAME/TEXT.EXE", "not a program"}});
    for (const fs::path& archive : {data_only, no_program}) {
        SCOPED_TRACE(archive.filename().string());
        // Emptied for each archive, so that the message count below speaks of this import alone.
        platform.messages.clear();
        add_zip(archive);
        settle();
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].kind, "error");
        EXPECT_EQ(platform.messages[0].title, "No Executable Found");
        EXPECT_EQ(platform.messages[0].text, "No DOS programs (.exe, .com or .bat files) were found in this archive.");
        // Just the game's own folder is removed again; the games folder around it stays.
        EXPECT_FALSE(fs::exists(games(archive_folder_name(archive))));
        EXPECT_TRUE(fs::is_directory(paths().GAMES_DIR));
        EXPECT_TRUE(library().empty());
        EXPECT_FALSE(fs::exists(paths().LIBRARY_FILE));
    }
}

// Floppies preserved in an archive: the game comes as its disks, which stay
// in its folder and go in drive A:.
TEST_F(ArchiveImport, AnArchiveOfFloppyImagesIsAFloppyGame) {
    {
        // The narrowed PATH holds nothing but the fake emulator and 7z, and making floppy images
        // needs tools from the system folders. The block ends this wider PATH before start(), so
        // the window under test does not see it.
        const test::ScopedPath tools("/usr/sbin:/usr/bin:/sbin:/bin");
        write_file(dir / "disk" / "GAME.EXE", "MZ game");
        write_file(dir / "disk" / "PLAY.BAT", "@echo off\r\n");
        test::make_fat_floppy(dir / "floppy" / "DISK1.IMA", 720, dir / "disk");
        test::make_booter_floppy(dir / "floppy" / "BOOT.IMG");
    }
    start();
    // The image sits in a subfolder of the archive, so the floppy path in the entry must keep
    // "Disks" between the game's folder and the file name.
    const fs::path disks = make_archive("disks.zip", ArchiveKind::Zip,
                                        {file_member("Disks/DISK1.IMA", test::read_file(dir / "floppy" / "DISK1.IMA"))});
    add_zip(disks);
    settle();
    IsoExePickerModal* picker = open_dialog<IsoExePickerModal>(*app);
    ASSERT_NE(picker, nullptr) << "the disk's programs to choose from";
    ASSERT_EQ(picker->list()->count(), 2);
    EXPECT_EQ(picker->list()->item(0)->text(), "  A:\\GAME.EXE");
    EXPECT_EQ(picker->list()->item(1)->text(), "  A:\\PLAY.BAT");
    // The game is in the library while the picker is still open, and rejecting the picker does not
    // take it out: the second import below brings the count to 2.
    ASSERT_EQ(library().size(), 1u);
    EXPECT_EQ(entry_string_list(*library()[0], "floppies"),
              std::vector<std::string>{(games("disks") / "Disks" / "DISK1.IMA").string()});
    EXPECT_EQ(entry_string(*library()[0], "archive_name"), "disks.zip");
    picker->reject();

    const fs::path booter = make_archive("booter.zip", ArchiveKind::Zip,
                                         {file_member("BOOT.IMG", test::read_file(dir / "floppy" / "BOOT.IMG"))});
    add_zip(booter);
    settle();
    EXPECT_EQ(open_dialog<IsoExePickerModal>(*app), nullptr) << "a booter needs no program";
    ASSERT_EQ(library().size(), 2u);
    EXPECT_TRUE(boots_from_floppy(*library()[1]));
    const std::string args = read_file(dir / "args.txt");
    // The boot sector floppy goes in as drive number 0 with no file system mounted, then "boot -l
    // a" starts it. The search runs across the newlines between arguments, so their order is
    // checked too.
    EXPECT_NE(args.find("imgmount 0 " + (games("booter") / "BOOT.IMG").string() + " -t floppy -fs none\n-c\nboot -l a\n"),
              std::string::npos)
        << args;
}

TEST_F(ArchiveImport, ReimportWithoutExeKeepsTheEarlierFolderAndEntry) {
    // The earlier game's program is an empty file, which detection passes over.
    write_file(games("doom/DOOM.COM"), "");
    write_file(games("doom/DOOMSAV0.DSG"), "saved game");
    Json earlier = Json::parse(game_json("doom", "Doom", games("doom").string()));
    earlier["exe_path"] = "DOOM.COM";
    // The earlier entry points at DOOM.COM, which detection does not count as a program. An import
    // that judged the folder after unpacking into it would find nothing there and must still not
    // clear it away.
    start("[" + earlier.dump() + "]");
    const std::vector<test::Member> no_exe = {file_member("MANUAL.TXT", "read me")};
    // The same archive again (after Yes to the question), and another
    // archive for the same folder.
    const fs::path same = make_archive("doom.zip", ArchiveKind::Zip, no_exe);
    const fs::path other = make_archive("doom.tar.gz", ArchiveKind::TarGz, no_exe);
    platform.answers.push_back(ui::Answer::Yes);
    add_zip(same);
    settle();
    add_zip(other);
    settle();

    // Just the first import is asked about, since its archive name is the one the entry carries.
    // Both end in the same error.
    EXPECT_EQ(message_titles(), (std::vector<std::string>{"yes_no: Duplicate", "error: No Executable Found",
                                                          "error: No Executable Found"}));
    EXPECT_EQ(platform.messages[0].text, "'doom.zip' is already in your library. Re-import it?");
    // The saved game, the old program and the entry, compared as text, have to come through both
    // failed imports unchanged.
    EXPECT_EQ(read_file(games("doom/DOOMSAV0.DSG")), "saved game");
    EXPECT_TRUE(fs::exists(games("doom/DOOM.COM")));
    ASSERT_EQ(library().size(), 1u);
    EXPECT_EQ(library()[0]->dump(), earlier.dump());
}

TEST_F(ArchiveImport, NoToTheDuplicateQuestionChangesNothing) {
    write_file(games("doom/DOOM.EXE"), "MZ");
    start("[" + game_json("doom", "Doom", games("doom").string()) + "]");
    // Kept as text, so that even a rewrite of the library file with other contents would show
    // after the No.
    const std::string before = read_file(paths().LIBRARY_FILE);
    platform.answers.push_back(ui::Answer::No);
    add_zip(make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM2.EXE", "MZ")}));
    EXPECT_EQ(message_titles(), std::vector<std::string>{"yes_no: Duplicate"});
    // The question comes before any worker starts, so a No leaves nothing to undo: no file is
    // unpacked and the hint is back to its usual text.
    EXPECT_EQ(platform.workers_started(), 0);
    EXPECT_FALSE(fs::exists(games("doom/DOOM2.EXE")));
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);
    EXPECT_EQ(app->hint_label->text(), App::HINT);
}

TEST_F(ArchiveImport, ReimportWithAClearWinnerLeavesOneEntryWithItsIdAlsoAfterARename) {
    write_file(games("doom/DOOM.EXE"), "MZ");
    start("[" + game_json("doom", "My Doom", games("doom").string()) + "," + game_json("hex", "Hexen", "/y") + "]");
    platform.answers.push_back(ui::Answer::Yes);
    add_zip(make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")}));
    RenameModal* rename = wait_for_dialog<RenameModal>();
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(count_id(library(), "doom"), 1u);
    EXPECT_EQ(rows(), (QStringList{"  Hexen", "  My Doom"}));  // the name given stays
    // The game imported is the one selected and current.
    ASSERT_TRUE(app->selected_entry());
    // The library holds hex first and the re-imported doom second. The rows are sorted by name,
    // and "Hexen" comes before "My Doom", so here both places happen to be 1.
    EXPECT_EQ(app->selected_entry(), library()[1]);
    EXPECT_EQ(app->listbox->currentIndex().row(), 1);

    rename->name_entry()->setText("Doom Again");
    QTest::keyClick(rename->name_entry(), Qt::Key_Return);
    settle();
    for (const Library& library : {library(), saved_library()}) {
        ASSERT_EQ(library.size(), 2u);
        EXPECT_EQ(count_id(library, "doom"), 1u);
        EXPECT_EQ(entry_name(*library[1]), "Doom Again");
        EXPECT_EQ(entry_string(*library[1], "exe_path"), "DOOM.EXE");
    }
    // After the rename "Doom Again" sorts first in the list, while the entry keeps its second
    // place in the library. The selection is therefore checked by entry, not by row.
    EXPECT_EQ(rows(), (QStringList{"  Doom Again", "  Hexen"}));
    EXPECT_EQ(app->selected_entry(), library()[1]);
}

// Add Zip's chooser opens with the archives filter, in the folder the last
// archive came from and with the filter chosen then, also after a new start;
// a remembered filter the chooser no longer offers gives the archives one.
TEST_F(ArchiveImport, AddZipOpensWithTheArchivesFilterInTheFolderUsedLast) {
    start();
    const QString all_files = QStringLiteral("All Files (*)");
    platform.chosen_filter = all_files;
    // The file does not exist, and its folder is remembered all the same: what counts is that a
    // choice was made, not that the import worked.
    add_zip(dir / "downloads" / "missing.zip");  // nothing to import: only the choice counts here
    settle();
    ASSERT_EQ(platform.choosers.size(), 1u);
    const QStringList filters = platform.choosers[0].text.split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 2);
    EXPECT_EQ(platform.choosers[0].filter, filters[0]);
    EXPECT_TRUE(filters[0].startsWith("Archives (") && filters[0].contains("*.zip") && filters[0].contains("*.ZIP"));
    EXPECT_EQ(filters[1], all_files);
    EXPECT_EQ(platform.choosers[0].folder, "");

    platform.chosen_filter.reset();
    // An empty optional in the queue stands for a cancelled chooser. Cancelling must leave the
    // folder and filter from the first choice as they were.
    platform.chosen_files.push_back(std::nullopt);  // cancelled: nothing remembered anew
    QTest::mouseClick(app->btn_add_zip, Qt::LeftButton);
    // Ending the program and starting it again over the same folder shows that the choice was
    // stored, not just kept in memory.
    program.reset();
    start();
    QTest::mouseClick(app->btn_add_zip, Qt::LeftButton);
    ASSERT_EQ(platform.choosers.size(), 3u);
    // Chooser 1 is the one cancelled before the restart and chooser 2 the first after it. Both
    // have to open with what the choice in chooser 0 left behind.
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(platform.choosers[i].folder, QString::fromStdString((dir / "downloads").string()));
        EXPECT_EQ(platform.choosers[i].filter, all_files);
    }

    program.reset();
    // Written while no program runs, so that the window cannot put its own values over these. The
    // filter is one that is not offered, the folder one that need not exist.
    write_file(paths().WINDOW_FILE, R"js({"archive_folder": "/nowhere", "archive_filter": "Old (*.arj)"})js");
    start();
    QTest::mouseClick(app->btn_add_zip, Qt::LeftButton);
    EXPECT_EQ(platform.choosers.back().filter, filters[0]);
    EXPECT_EQ(platform.choosers.back().folder, "/nowhere");
}

// An archive cut short (a download that broke off) fails in the member it
// breaks in, after the members before it were unpacked. The import takes
// away the folder it made and names the archive, then the member.
TEST_F(ArchiveImport, ArchiveCutShortLeavesNoFolderAndIsNamedInTheMessage) {
    start();
    // Data that does not compress, so a cut in the stream falls inside the
    // second member.
    std::string noise(400000, '\0');
    // A fixed seed gives the same bytes in each run. The top eight bits of the state are used
    // because the low bits of such a generator repeat after a few steps and would compress.
    // Unsigned arithmetic wraps, so the overflow is well defined.
    uint32_t state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    for (const auto& [name, kind] : {std::pair{"muzax.zip", ArchiveKind::Zip}, {"half.tar.gz", ArchiveKind::TarGz}}) {
        SCOPED_TRACE(name);
        platform.messages.clear();
        const fs::path whole = make_archive(std::string("whole-") + name, kind,
                                            {file_member("GAME/README.TXT", "first"),
                                             file_member("GAME/MUZAX.LZS", noise), file_member("GAME/GAME.EXE", "MZ")});
        const std::string bytes = read_file(whole);
        // The noise makes up nearly the whole archive, about 400000 bytes after a tiny README.
        // Half the file therefore ends near byte 200000, well inside MUZAX.LZS and before
        // GAME.EXE.
        write_file(archives / name, bytes.substr(0, bytes.size() / 2));
        add_zip(archives / name);
        settle();
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].kind, "error");
        EXPECT_EQ(platform.messages[0].title, "Extraction Failed");
        // The archive is named first and the member it broke in second. Naming README.TXT or
        // GAME.EXE would mean that the failure was put down to the wrong member.
        EXPECT_THAT(platform.messages[0].text.toStdString(),
                    StartsWith(std::string("Could not unpack ") + name + ": GAME/MUZAX.LZS: "));
        const std::string folder = archive_folder_name(name);
        EXPECT_FALSE(fs::exists(games(folder))) << "the half-unpacked folder is gone";
        EXPECT_TRUE(library().empty());
        EXPECT_FALSE(fs::exists(paths().LIBRARY_FILE));
    }
}

TEST_F(ArchiveImport, GameFolderThatLinksOutsideIsNotUnpackedInto) {
    const fs::path outside = dir / "elsewhere";
    fs::create_directories(outside);
    fs::create_directories(paths().GAMES_DIR);
    fs::create_directory_symlink(outside, games("doom"));
    // Even the game kept there is not re-imported into it: the folder is
    // not the program's. The archive gets a folder of its own.
    start("[" + game_json("doom", "Doom", games("doom").string()) + "]");
    // The link already takes the name "doom", so the game goes to "doom-2". No question is asked,
    // the link itself stays, and nothing may appear in the folder it leads to.
    add_zip(make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")}));
    settle();
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_TRUE(fs::is_symlink(games("doom")));
    EXPECT_TRUE(fs::is_regular_file(games("doom-2/DOOM.EXE")));
    for (RenameModal* r : app->root()->findChildren<RenameModal*>()) {
        r->close();
    }
}

TEST_F(ArchiveImport, DatabaseValuesReachTheEntry) {
    start();
    // What the database leaves out becomes cycles "auto", memsize 16, xms and ems true. A value
    // that is there goes by whether it is true: keen's ems of 0 and heretic's xms of null both
    // give false. keen's own memsize of 4 is kept, and quake_2, which is unknown, gets its name
    // from the file name with the underscore as a space.
    const struct {
        const char* archive;
        const char* name;
        const char* cycles;
        int memsize;
        bool xms;
        bool ems;
    } cases[] = {
        {"doom.zip", "DOOM", "20000", 16, false, true},          // 24 MB: the tie goes to 16
        {"keen.zip", "Commander Keen", "auto", 4, true, false},  // no xms: true
        {"hexen.zip", "Hexen", "auto", 16, true, true},          // a memory size that is no number
        {"heretic.zip", "Heretic", "max", 16, false, true},      // xms null: false
        {"quake_2.zip", "Quake 2", "auto", 16, true, true},      // not in the database
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        add_zip(make_archive(c.archive, ArchiveKind::Zip, {file_member("GAME.EXE", "MZ")}));
        RenameModal* rename = wait_for_dialog<RenameModal>();
        ASSERT_NE(rename, nullptr);
        rename->close();
        // The closed dialog has to be gone before the next round, or wait_for_dialog() might
        // return it in place of the new one.
        test::delete_closed_windows();
        const Json& e = *library().back();
        EXPECT_EQ(e["name"], c.name);
        EXPECT_EQ(e["cycles"], c.cycles);
        EXPECT_EQ(e["memsize"], c.memsize);
        EXPECT_EQ(e["xms"], c.xms);
        EXPECT_EQ(e["ems"], c.ems);
    }
    EXPECT_EQ(saved_library().size(), std::size(cases));
}

TEST_F(ArchiveImport, TheGamesOwnDosboxConfigurationNamesItsProgramAndSettings) {
    start();
    // Used by two rows. It changes to "game" and starts "run" with no extension, which gives
    // GAME/RUN.EXE in one archive and GAME/RUN.BAT in the other. Its settings, 8 for memsize,
    // "fixed 12000" for cycles and no ems, differ from the defaults, so they can be told apart in
    // the entry.
    const std::string conf =
        "[dosbox]\r\nmemsize=8\r\n[cpu]\r\ncycles=fixed 12000\r\n[dos]\r\nems=false\r\n"
        "[autoexec]\r\nmount c .\r\nc:\r\ncd game\r\nrun\r\nexit\r\n";
    // For an unknown game the configuration decides both program and settings. For doom it decides
    // the program alone, as cycles, memsize and ems come from the database. In pack.zip the line
    // "dos32a lander -cdrom" must yield LANDER.EXE with the argument "-cdrom", not the extender.
    // The disc game has no program on C:, so exe_path is empty and cd_exe names it.
    const struct {
        const char* archive;
        std::vector<test::Member> members;
        const char* exe_path;
        const char* cycles;
        int memsize;
        bool ems;
        // The defaults let rows without arguments or discs end early.
        const char* exe_args = "";
        const char* cd_exe = "";  // a game its configuration runs from its disc
        std::vector<std::string> discs = {};
    } cases[] = {
        // A js-dos bundle: a ZIP archive under a name of its own. The score
        // alone would pick LANDER.EXE.
        {"lander.jsdos",
         {file_member(".jsdos/dosbox.conf", conf), file_member("GAME/RUN.EXE", "MZ"),
          file_member("GAME/EDITOR.EXE", "MZ"), file_member("LANDER.EXE", "MZ")},
         "GAME/RUN.EXE",
         "fixed 12000",
         8,
         false},
        // A pack with its configuration at the top; the database knows this
        // game, and its settings win.
        {"doom.zip",
         {file_member("dosbox_doom.conf", conf), file_member("GAME/RUN.BAT", "doom\r\n"),
          file_member("GAME/DOOM.EXE", "MZ"), file_member("GAME/SETUP.EXE", "MZ")},
         "GAME/RUN.BAT",
         "20000",
         16,
         true},
        // A pack's set-up configuration sorts first; the game's own runs its
        // program through an extender, with an argument.
        {"pack.zip",
         {file_member("dosboxPACK_settings.conf", "[autoexec]\r\nmount c .\r\nc:\r\nSETUP.EXE\r\n"),
          file_member("dosboxPACK_single.conf", "[autoexec]\r\nmount c .\r\nc:\r\ndos32a lander -cdrom\r\n"),
          file_member("LANDER.EXE", "MZ"), file_member("SETUP.EXE", "MZ"), file_member("DOS32A.EXE", "MZ")},
         "LANDER.EXE",
         "auto",
         16,
         true,
         "-cdrom"},
        // Its discs are mounted from the archive, and it runs from them.
        {"discgame.zip",
         {file_member("dosbox.conf", "[autoexec]\r\nmount c .\r\nimgmount d cd\\lander.iso -t iso\r\nd:\r\n"
                                     "lander.exe /v\r\n"),
          file_member("cd/lander.iso", "disc")},
         "",
         "auto",
         16,
         true,
         "/v",
         "D:\\lander.exe",
         {"cd/lander.iso"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        add_zip(make_archive(c.archive, ArchiveKind::Zip, c.members));
        RenameModal* rename = wait_for_dialog<RenameModal>();  // nothing asked before the name
        ASSERT_NE(rename, nullptr);
        // The configuration settles the program, so the picker must not be open beside the name
        // dialog.
        EXPECT_EQ(open_dialog<ExePickerModal>(app->root()), nullptr);
        rename->close();
        test::delete_closed_windows();
        const Library saved = saved_library();
        ASSERT_FALSE(saved.empty());
        const Json& e = *saved.back();
        EXPECT_EQ(e["exe_path"], c.exe_path);
        EXPECT_EQ(e["cycles"], c.cycles);
        EXPECT_EQ(e["memsize"], c.memsize);
        EXPECT_EQ(e["ems"], c.ems);
        EXPECT_EQ(entry_string(e, "exe_args"), c.exe_args);
        // entry_string() gives an empty text for a missing field as well, so whether the field is
        // there has to be asked separately.
        EXPECT_EQ(e.contains("exe_args"), *c.exe_args != '\0') << "no arguments are no field";
        EXPECT_EQ(entry_string(e, "cd_exe"), c.cd_exe);
        std::vector<std::string> discs;
        for (const std::string& disc : entry_string_list(e, "cd_isos")) {
            // The entry stores where the disc image lies on this machine. Seen from the game's
            // folder it becomes "cd/lander.iso", which the table can state for any temporary
            // folder.
            discs.push_back(relative_inside(disc, entry_string(e, "extracted_path")).string());
        }
        EXPECT_EQ(discs, c.discs);
    }
}

TEST_F(ArchiveImport, TheDateAddedIsTodaysDate) {
    start();
    // Set after start(), so the date has to be asked for when the game is added and not when the
    // program begins.
    platform.today_date = QDate(2031, 12, 1);
    add_zip(make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")}));
    ASSERT_NE(wait_for_dialog<RenameModal>(), nullptr);
    EXPECT_EQ((*library().back())["date_added"], "2031-12-01");
}

TEST_F(ArchiveImport, ArchiveNamedWithoutAStemIsRefused) {
    start();
    write_file(archives / ".zip", "");
    add_zip(archives / ".zip");
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "error");
    EXPECT_EQ(platform.messages[0].title, "Cannot Import");
    EXPECT_TRUE(platform.messages[0].text.startsWith("'.zip' has no name"));
    // The refusal comes before any work: no worker has started and not even the games folder was
    // made.
    EXPECT_EQ(platform.workers_started(), 0);
    EXPECT_FALSE(fs::exists(paths().GAMES_DIR));
}

TEST_F(ArchiveImport, HintShowsTheRunningImportsAndASecondImportIntoTheSameFolderIsRefused) {
    start();
    ASSERT_EQ(app->hint_label->text(), "Double-click to launch  \u00b7  Right-click to change EXE or remove");
    const fs::path doom_zip = make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")});
    const fs::path doom_7z = make_7z("doom.7z", {{"DOOM.EXE", "MZ"}});
    const fs::path keen = make_archive("keen.zip", ArchiveKind::Zip, {file_member("KEEN.EXE", "MZ")});

    platform.hold_workers = true;  // the imports stay under way until released
    // With the workers held the import cannot end, so the hint and the refusal of the second click
    // are checked at a fixed point and not in a race.
    add_zip(doom_zip);
    EXPECT_EQ(app->hint_label->text(), "Importing doom.zip...");
    add_zip(doom_zip);  // the same archive again while it is imported
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "info");
    // The folder "doom" is taken by the running import. The second one is turned away with a
    // message and no question, and the worker count stays at 1.
    EXPECT_EQ(platform.messages[0].title, "Import Running");
    EXPECT_TRUE(platform.messages[0].text.contains("'doom'"));
    EXPECT_EQ(platform.workers_started(), 1);
    add_zip(keen);
    EXPECT_EQ(app->hint_label->text(), "Importing 2 games...");

    platform.release_workers();
    settle();
    EXPECT_EQ(app->hint_label->text(), App::HINT);
    EXPECT_EQ(library().size(), 2u);

    // A long name is shortened in the middle; the window keeps its width.
    const int width = app->root()->width();
    platform.hold_workers = true;
    add_zip(make_archive(std::string(200, 'x') + ".zip", ArchiveKind::Zip, {file_member("X.EXE", "MZ")}));
    const QString hint = app->hint_label->text();
    EXPECT_TRUE(hint.startsWith("Importing xxx") && hint.contains(QChar(0x2026)) && hint.endsWith("x.zip..."))
        << hint.toStdString();
    // Changes of layout are delivered as posted events. Read without this, the width could still
    // be the old one even if the hint had pushed the window wider.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(app->root()->width(), width);
    platform.release_workers();
    settle();

    // Another archive of that name is another game, in a folder of its own.
    add_zip(doom_7z);
    settle();
    // Four imports in all: doom.zip, keen.zip, the long name and doom.7z. The refused one started
    // none, and no game was launched, as the name dialogs are still open.
    EXPECT_EQ(platform.workers_started(), 4);
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(entry_string(*library().back(), "extracted_path"), games("doom-2").string());
    for (RenameModal* r : app->root()->findChildren<RenameModal*>()) {
        r->close();
    }
}

TEST_F(ArchiveImport, OneDroppedArchiveIsImportedAsAddZipDoesAndOtherThingsAreIgnored) {
    start();
    const fs::path doom = make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")});
    write_file(archives / "notes.txt", "not a game");
    // Of the three things dropped one can be imported, so this counts as a single import: the name
    // dialog opens and the question that begins a batch is not asked.
    drop({doom, archives / "notes.txt"}, {QUrl("https://example.org/x.zip")});

    RenameModal* rename = wait_for_dialog<RenameModal>();
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(platform.workers_started(), 1);
    ASSERT_EQ(library().size(), 1u);
    EXPECT_EQ(entry_string(*library()[0], "archive_name"), "doom.zip");
    EXPECT_TRUE(platform.choosers.empty());
    EXPECT_TRUE(platform.messages.empty());
    rename->close();
}

TEST_F(ArchiveImport, DropWithoutLocalFilesIsNotTaken) {
    start();
    QMimeData mime;
    // Plain text that looks like an archive's name is still no file. The drag is refused as it
    // enters, so no drop would follow.
    mime.setText("doom.zip");
    QWidget* target = app->listbox->viewport();
    QDragEnterEvent enter(target->rect().center(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// A game of the same name from another folder is asked about; re-importing
// the same folder is not.
TEST_F(ArchiveImport, SameNameFromAnotherFolderIsAskedAboutAndNoKeepsBoth) {
    const fs::path cd_doom = dir / "cd" / "doom";
    fs::create_directories(cd_doom);
    // The older game has the id "doom" but lives outside the games folder, so games/doom is still
    // free for the archive.
    start("[" + folder_game_json("doom", "Doom CD", cd_doom) + "]");
    platform.answers.push_back(ui::Answer::No);
    add_zip(make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")}));
    RenameModal* rename = wait_for_dialog<RenameModal>();
    ASSERT_NE(rename, nullptr);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "yes_no");
    EXPECT_EQ(platform.messages[0].text, "A game named 'Doom CD' is already in your library (from " +
                                             QString::fromStdString(cd_doom.string()) + "). Replace it?");
    // No is the answer preset in the box, so pressing Return without reading does not replace a
    // game.
    EXPECT_EQ(platform.messages[0].default_answer, ui::Answer::No);
    rename->close();
    for (const Library& library : {library(), saved_library()}) {
        ASSERT_EQ(library.size(), 2u);
        EXPECT_EQ(entry_id(*library[0]), "doom");
        EXPECT_EQ(entry_string(*library[0], "extracted_path"), cd_doom.string());
        // Id and folder part ways here. The id "doom" is taken by the game on the CD folder, so
        // the new one becomes "doom-2", while its folder can still be called "doom".
        EXPECT_EQ(entry_id(*library[1]), "doom-2");
        EXPECT_EQ(entry_string(*library[1], "extracted_path"), games("doom").string());
    }

    // The same archive again goes back into its folder, as the same game.
    platform.messages.clear();
    platform.answers.push_back(ui::Answer::Yes);
    // This time the archive itself is recognised. The question is the one for a duplicate, not the
    // one for an equal name, and the game goes back to games/doom as "doom-2" without a third
    // entry appearing.
    add_zip(archives / "doom.zip");
    ASSERT_NE(wait_for_dialog<RenameModal>(), nullptr);
    EXPECT_EQ(message_titles(), std::vector<std::string>{"yes_no: Duplicate"});
    ASSERT_EQ(library().size(), 2u);
    EXPECT_EQ(entry_id(*library()[1]), "doom-2");
    EXPECT_EQ(entry_string(*library()[1], "extracted_path"), games("doom").string());
}

TEST_F(ArchiveImport, SameNameAnsweredYesReplacesTheOtherGame) {
    const fs::path cd_keen = dir / "cd" / "keen";
    fs::create_directories(cd_keen);
    start("[" + folder_game_json("keen", "Keen CD", cd_keen) + "," + game_json("hex", "Hexen", "/y") + "]");
    platform.answers.push_back(ui::Answer::Yes);
    add_zip(make_archive("keen.zip", ArchiveKind::Zip, {file_member("KEEN.EXE", "MZ")}));
    RenameModal* rename = wait_for_dialog<RenameModal>();
    ASSERT_NE(rename, nullptr);
    rename->close();
    EXPECT_EQ(message_titles(), std::vector<std::string>{"yes_no: Same Name"});
    for (const Library& library : {library(), saved_library()}) {
        ASSERT_EQ(library.size(), 2u);
        // The replaced game was first in the library. Its successor stands at the end, behind hex,
        // and points at the games folder.
        EXPECT_EQ(entry_id(*library[1]), "keen");
        EXPECT_EQ(entry_string(*library[1], "extracted_path"), games("keen").string());
    }
    EXPECT_TRUE(fs::exists(cd_keen));  // only the entry is replaced
}

TEST_F(ArchiveImport, BatchJoinsEachGameAsItIsReadyAndReportsFailuresAtTheEnd) {
    start("[" + game_json("hex", "Hexen", (dir / "hexen").string()) + "]");
    // The six are chosen to cover the lines of the report: alpha, gamma and delta have a clear
    // program, pack has two equal ones and is left for its first launch, broken and missing fail.
    // That makes 3, 1 and 2.
    const std::vector<fs::path> chosen = {
        make_archive("alpha.zip", ArchiveKind::Zip, {file_member("ALPHA.EXE", "MZ")}),
        make_archive("broken.zip", ArchiveKind::Zip, {file_member("BROKEN.EXE", "MZ")}),
        make_archive("pack.tar.gz", ArchiveKind::TarGz,
                     {file_member("GAMES/ALPHA.EXE", "MZ"), file_member("GAMES/BETA.EXE", "MZ")}),
        archives / "missing.zip",
        make_7z("gamma.7z", {{"GAMMA.EXE", "MZ"}}),
        make_archive("delta.tar.gz", ArchiveKind::TarGz, {file_member("DELTA/DELTA.EXE", "MZ")}),
    };
    // Written over the archive just made. The first bytes look like a ZIP, so the file fails when
    // it is read and not for its name or its beginning.
    write_file(archives / "broken.zip", "PK\x03\x04 not really a zip");
    const size_t at_once = std::min<size_t>(batch_parallelism(), chosen.size());

    platform.hold_workers = true;
    platform.answers.push_back(ui::Answer::Yes);
    platform.chosen_file_sets.push_back(chosen);
    QTest::mouseClick(app->btn_add_zip, Qt::LeftButton);
    ASSERT_EQ(message_titles(), std::vector<std::string>{"yes_no: Import Games"});
    EXPECT_EQ(platform.messages[0].text,
              "Import 6 games?\nEach joins your library as soon as it is ready; none is named or launched now.");
    EXPECT_EQ(platform.workers_started(), static_cast<int>(at_once));
    // The hint names the import started last. With four at once it reads "Importing 4 of 6" and
    // ends in missing.zip, which is chosen[3].
    EXPECT_EQ(app->hint_label->text(), QStringLiteral("Importing %1 of 6 \u2014 %2")
                                           .arg(at_once)
                                           .arg(QString::fromStdString(chosen[at_once - 1].filename().string())));
    EXPECT_TRUE(app->batch_bar->isVisible());
    EXPECT_TRUE(app->btn_stop_batch->isVisible());

    // The window is usable meanwhile: a filter typed and a game selected stay
    // while games join.
    type_in_search("e");
    // Hexen is the one game so far and matches the "e" typed, so row 0 is Hexen. Selection and
    // filter have to survive the games that join below.
    click_row(0);
    ASSERT_TRUE(app->btn_launch->isEnabled());

    platform.release_workers();
    size_t seen = library().size();
    // One message is the question that began the batch, the second will be the report, which ends
    // the loop. Each round waits for either a new game or the report, then checks that no dialog
    // came up for the game that joined.
    while (platform.messages.size() == 1) {
        ASSERT_TRUE(wait_until([&] { return library().size() != seen || platform.messages.size() > 1; }, 60000));
        seen = library().size();
        EXPECT_LE(saved_library().size(), seen);  // saved at most twice a second while games join
        EXPECT_EQ(open_dialog<RenameModal>(*app), nullptr);
        EXPECT_EQ(open_dialog<ExePickerModal>(*app), nullptr);
    }
    const test::ScriptedPlatform::Message* report = wait_for_report();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->title, "Import Finished");
    EXPECT_EQ(report->text,
              "Games added: 3\nGames whose program is chosen at their first launch: 1\nFailed: 2\n\n"
              "The details name each failure.");
    const QStringList failures = report->details.split('\n');
    ASSERT_EQ(failures.size(), 2);
    // The two failures may come in either order, depending on which import ended first.
    for (const QString& failure : failures) {
        EXPECT_TRUE(failure.startsWith("broken.zip: ") || failure.startsWith("missing.zip: ")) << failure.toStdString();
    }
    EXPECT_EQ(platform.messages.size(), 2u);
    EXPECT_TRUE(platform.emulator_commands().empty());
    EXPECT_FALSE(app->batch_bar->isVisible());
    EXPECT_EQ(app->hint_label->text(), App::HINT);

    // Hexen and the four that joined; pack is among them although its program is not chosen yet.
    ASSERT_EQ(library().size(), 5u);
    EXPECT_EQ(saved_library().size(), 5u);
    EXPECT_EQ(app->search_box->text(), "e");
    // Alpha, Gamma and pack have no "e" in their names and stay filtered out. The filter is
    // applied to games that join while it is set.
    EXPECT_EQ(rows(), (QStringList{"  Delta", "  Hexen"}));
    ASSERT_TRUE(app->btn_launch->isEnabled());
    EXPECT_EQ(entry_id(*app->selected_entry()), "hex");
    Entry pack;
    for (const Entry& e : library()) {
        if (entry_id(*e) == "pack") {
            pack = e;
        }
    }
    // An Entry can be null: `pack` stays so if no game with that id was found, and the checks
    // after this use it.
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(entry_string(*pack, "exe_path"), "");
    // Launching the game without a program opens the picker.
    program->launch_commands->launch(pack);
    EXPECT_NE(open_dialog<ExePickerModal>(*app), nullptr);
}

TEST_F(ArchiveImport, StoppedBatchLetsTheRunningImportsFinishAndStartsNoOther) {
    start();
    const std::vector<fs::path> chosen = small_archives({"a", "b", "c", "d", "e", "f"});
    const size_t at_once = batch_parallelism();
    platform.hold_workers = true;
    platform.answers.push_back(ui::Answer::Yes);
    platform.chosen_file_sets.push_back(chosen);
    QTest::mouseClick(app->btn_add_zip, Qt::LeftButton);
    // Stopped while the started imports are held. Those still finish and join; the others are
    // counted as not imported. With four at once the report says 4 added and 2 not imported.
    QTest::mouseClick(app->btn_stop_batch, Qt::LeftButton);
    EXPECT_EQ(app->hint_label->text(),
              QStringLiteral("Stopping: waiting for %1 running imports to finish").arg(at_once));

    platform.release_workers();
    const test::ScriptedPlatform::Message* report = wait_for_report();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->text, QStringLiteral("Games added: %1\nGames whose program is chosen at their first launch: 0\n"
                                           "Failed: 0\nNot imported, the import was stopped: %2")
                                .arg(at_once)
                                .arg(6 - at_once));
    // Equal to the number started before the stop: the places that became free were not given to
    // the waiting items.
    EXPECT_EQ(platform.workers_started(), static_cast<int>(at_once));
    EXPECT_EQ(library().size(), at_once);
    EXPECT_EQ(saved_library().size(), at_once);
}

TEST_F(ArchiveImport, BatchKeepsBothGamesOfOneNameAndReimportsKnownArchivesUnasked) {
    const fs::path cd_doom = dir / "cd" / "doom";
    fs::create_directories(cd_doom);
    write_file(games("keen/OLD.EXE"), "MZ");
    start("[" + folder_game_json("doom", "Doom CD", cd_doom) + "," +
          game_json("keen", "Old Keen", games("keen").string()) + "]");
    platform.answers.push_back(ui::Answer::Yes);
    drop({make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")}),
          make_archive("keen.zip", ArchiveKind::Zip, {file_member("KEEN.EXE", "MZ")})});
    ASSERT_FALSE(platform.messages.empty());
    // keen counts as already there, doom does not: the Doom in the library came from a folder and
    // carries no archive name that matches doom.zip. Because one is known, the box has three
    // answers instead of two.
    EXPECT_EQ(platform.messages[0].text,
              "Import 2 games?\nEach joins your library as soon as it is ready; none is named or launched now.\n\n"
              "1 of them are already in your library.\n\n"
              "Yes = import all 2, the 1 again (what you set for them stays)\n"
              "No  = import only the 1 new ones");
    ASSERT_NE(wait_for_report(), nullptr);
    // The name shared with the game from the CD folder raises no question within a batch. Both are
    // kept, the new one as "doom-2".
    EXPECT_EQ(message_titles(), (std::vector<std::string>{"yes_no_cancel: Import Games", "report: Import Finished"}));
    std::vector<std::string> ids;
    for (const Entry& e : saved_library()) {
        ids.push_back(entry_id(*e) + " " + entry_string(*e, "extracted_path"));
    }
    // Re-imported and new games join in the order their imports end, so the list is sorted before
    // it is compared.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"doom " + cd_doom.string(), "doom-2 " + games("doom").string(),
                                             "keen " + games("keen").string()}));
}

// "Only the new ones" leaves the games of the library alone: their folders
// are not unpacked into again, and only the others join. Cancel imports nothing.
TEST_F(ArchiveImport, BatchImportsOnlyTheNewGamesWhenAskedTo) {
    write_file(games("keen/OLD.EXE"), "MZ");
    const fs::path keen = make_archive("keen.zip", ArchiveKind::Zip, {file_member("KEEN.EXE", "MZ")});
    Json known = Json::parse(game_json("keen", "Old Keen", games("keen").string()));
    known["archive_path"] = keen.string();
    start("[" + known.dump() + "]");
    const std::vector<fs::path> dropped{keen,
                                        make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")}),
                                        make_archive("hexen.zip", ArchiveKind::Zip, {file_member("HEXEN.EXE", "MZ")})};
    // Cancel must leave the file as it is, byte for byte, and start no worker.
    const std::string before = read_file(paths().LIBRARY_FILE);
    platform.answers.push_back(ui::Answer::Cancel);
    drop(dropped);
    EXPECT_EQ(message_titles(), std::vector<std::string>{"yes_no_cancel: Import Games"});
    EXPECT_EQ(platform.workers_started(), 0);
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);

    // Cleared so that messages[0] is the question of the second drop and wait_for_report() looks
    // at this batch.
    platform.messages.clear();
    platform.answers.push_back(ui::Answer::No);
    drop(dropped);
    ASSERT_FALSE(platform.messages.empty());
    EXPECT_TRUE(
        platform.messages[0].text.endsWith("1 of them are already in your library.\n\n"
                                           "Yes = import all 3, the 1 again (what you set for them stays)\n"
                                           "No  = import only the 2 new ones"))
        << platform.messages[0].text.toStdString();
    const test::ScriptedPlatform::Message* report = wait_for_report();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->text.startsWith("Games added: 2\n")) << report->text.toStdString();
    // Two workers for three archives: the known one is left out before it costs an import.
    EXPECT_EQ(platform.workers_started(), 2);
    std::vector<std::string> ids;
    for (const Entry& e : saved_library()) {
        ids.push_back(entry_id(*e));
    }
    // The first place is left out of the sorting on purpose. keen was not touched, so it must
    // still stand first in the file; sorted along, a change of its place would go unnoticed.
    std::sort(ids.begin() + 1, ids.end());  // the new ones join as they finish
    EXPECT_EQ(ids, (std::vector<std::string>{"keen", "doom", "hexen"}));
    EXPECT_EQ(entry_name(*saved_library()[0]), "Old Keen");
    EXPECT_FALSE(fs::exists(games("keen/KEEN.EXE"))) << "the known game was not unpacked again";
    EXPECT_TRUE(fs::exists(games("keen/OLD.EXE")));
}

// Closing the window during a batch asks whether to stop it. When the
// batch ends while the question is open, the question closes unanswered and
// the batch's report shows, never on top of it; the window stays open.
TEST_F(ArchiveImport, TheQuitQuestionClosesWhenTheBatchItAsksAboutEnds) {
    start();
    platform.hold_workers = true;
    platform.answers = {ui::Answer::Yes, ui::Answer::Yes};  // import them; stop them and quit
    drop({make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")}),
          make_archive("keen.zip", ArchiveKind::Zip, {file_member("KEEN.EXE", "MZ")})});
    ASSERT_TRUE(wait_until([&] { return app->batch_bar->isVisible(); }));
    // Called while a box is open. When it is the quit question, the workers are let go and the
    // wait goes on until the question has been dismissed and the report is there. All of that
    // happens inside the close() below, which then returns false.
    platform.while_box_open = [&](const test::ScriptedPlatform::Message& shown) {
        if (shown.title == "Quit") {
            platform.release_workers();
            wait_until([&] {
                return platform.questions_dismissed > 0 && !message_titles().empty() &&
                       message_titles().back() == "report: Import Finished";
            });
        }
    };
    EXPECT_FALSE(app->root()->close());
    // Taken away so that the boxes after this are no longer watched.
    platform.while_box_open = {};
    EXPECT_EQ(message_titles(),
              (std::vector<std::string>{"yes_no: Import Games", "yes_no: Quit", "report: Import Finished"}));
    EXPECT_EQ(platform.questions_dismissed, 1);
    EXPECT_FALSE(platform.messages.back().over_open_question);
    EXPECT_TRUE(app->root()->isVisible());
    EXPECT_EQ(library().size(), 2u);
    // Two answers were queued and the batch's question took one. The other was meant for the quit
    // question and is left over, which shows that the question closed without an answer.
    EXPECT_EQ(platform.answers.size(), 1u) << "the dismissed question took no answer";

    // Nothing runs now: the window closes without a question.
    EXPECT_TRUE(app->root()->close());
    EXPECT_EQ(platform.messages.size(), 3u);
}

TEST_F(ArchiveImport, TheSameArchiveAddedAgainToARunningBatchJoinsOnce) {
    start();
    const fs::path doom = make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")});
    platform.hold_workers = true;
    // Each drop asks its own question, also the one that adds to a batch already running, so a Yes
    // is queued before each.
    platform.answers.push_back(ui::Answer::Yes);
    drop({doom, small_archives({"keen"})[0]});
    platform.answers.push_back(ui::Answer::Yes);
    drop({doom, small_archives({"hexen"})[0]});  // joins the batch; its doom waits for the first
    // Every import ends before the window takes in what they handed over:
    // the second doom may start only once the first has joined.
    platform.release_workers();
    platform.wait_for_workers();
    ASSERT_NE(wait_for_report(), nullptr);
    settle();
    std::vector<std::string> ids;
    for (const Entry& e : saved_library()) {
        ids.push_back(entry_id(*e) + " " + entry_string(*e, "extracted_path"));
    }
    std::sort(ids.begin(), ids.end());
    // Four items were dropped and three games remain. The second doom went into the folder of the
    // first, as the same game, so there is no "doom-2" either as an entry or on disk.
    EXPECT_EQ(ids, (std::vector<std::string>{"doom " + games("doom").string(), "hexen " + games("hexen").string(),
                                             "keen " + games("keen").string()}));
    EXPECT_FALSE(fs::exists(games("doom-2")));
}

TEST_F(ArchiveImport, SeveralDroppedFoldersFormABatch) {
    start();
    write_file(dir / "installed" / "tyrian" / "TYRIAN.EXE", "MZ");
    write_file(dir / "installed" / "notes" / "README.TXT", "no game");
    platform.answers.push_back(ui::Answer::Yes);
    drop({dir / "installed" / "tyrian", dir / "installed" / "notes"});
    const test::ScriptedPlatform::Message* report = wait_for_report();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->text.startsWith("Games added: 1\n")) << report->text.toStdString();
    EXPECT_EQ(report->details, "notes: No disc images and no DOS programs in that folder.");
    ASSERT_EQ(library().size(), 1u);
    // A dropped folder is used where it is: the entry points at the installed folder, and no copy
    // is made under the games folder.
    EXPECT_EQ(entry_string(*library()[0], "extracted_path"), (dir / "installed" / "tyrian").string());
    EXPECT_EQ(entry_string(*library()[0], "exe_path"), "TYRIAN.EXE");
    EXPECT_FALSE(fs::exists(paths().GAMES_DIR / "tyrian"));
}

TEST_F(ArchiveImport, TwoArchivesOfOneNameInABatchGetAFolderEach) {
    start();
    platform.answers.push_back(ui::Answer::Yes);
    drop({make_archive("Wolf3D.v1.4.zip", ArchiveKind::Zip,
                       {file_member("WOLF3D.EXE", "MZ v1.4"), file_member("VSWAP.WL6", "1.4")}),
          make_archive("Wolf3D.v1.1.zip", ArchiveKind::Zip,
                       {file_member("WOLF3D.EXE", "MZ v1.1"), file_member("VSWAP.WL6", "1.1")}),
          make_archive("keen4.zip", ArchiveKind::Zip, {file_member("KEEN4E.EXE", "MZ zip")}),
          make_archive("keen4.tar.gz", ArchiveKind::TarGz, {file_member("KEEN4E.EXE", "MZ tar")})});
    const test::ScriptedPlatform::Message* report = wait_for_report();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->text.startsWith("Games added: 4\n")) << report->text.toStdString();
    ASSERT_EQ(saved_library().size(), 4u);
    // Reading the program through each entry's own folder shows whether two archives were mixed:
    // each program holds a text found in its archive alone.
    std::map<std::string, std::string> exe_of;  // archive -> what its game's program holds
    for (const Entry& e : saved_library()) {
        const fs::path folder = entry_string(*e, "extracted_path");
        // Id and folder name go together here, also for the one of each pair that got the "-2".
        EXPECT_EQ(entry_id(*e), folder.filename().string());
        exe_of[entry_string(*e, "archive_name")] = read_file(folder / entry_string(*e, "exe_path"));
        if (entry_string(*e, "archive_name").starts_with("Wolf3D")) {
            // The name and the database still go by the archive's name.
            EXPECT_EQ(entry_name(*e), "Wolf3D");
            // In "Wolf3D.v1.4.zip" the version begins at index 8 and is three characters long, so
            // substr(8, 3) gives "1.4", the content of that archive's VSWAP.WL6.
            EXPECT_EQ(read_file(folder / "VSWAP.WL6"), entry_string(*e, "archive_name").substr(8, 3));
        }
    }
    EXPECT_EQ(exe_of, (std::map<std::string, std::string>{{"Wolf3D.v1.4.zip", "MZ v1.4"},
                                                          {"Wolf3D.v1.1.zip", "MZ v1.1"},
                                                          {"keen4.zip", "MZ zip"},
                                                          {"keen4.tar.gz", "MZ tar"}}));
    // Which archive of a pair gets the plain name depends on the batch and is not checked, just
    // that each has a folder.
    for (const char* folder : {"Wolf3D", "Wolf3D-2", "keen4", "keen4-2"}) {
        EXPECT_TRUE(fs::is_directory(games(folder))) << folder;
    }
}

TEST_F(ArchiveImport, ReimportKeepsTheNameSettingsControllerMapAndChosenProgram) {
    const fs::path archive = make_archive(
        "doom.zip", ArchiveKind::Zip,
        {file_member("DOOM.EXE", "MZ new"), file_member("GAME/PLAY.EXE", "MZ new"), file_member("NEW.WAD", "new")});
    write_file(games("doom/GAME/PLAY.EXE"), "MZ old");
    write_file(games("doom/DOOMSAV0.DSG"), "saved game");
    // The four settings all differ from what the database says for doom (20000, 16, no xms, ems),
    // so a value that stays cannot have come from there. The chosen program is not the one named
    // like the archive, so it cannot be a fresh choice that happens to agree.
    Json earlier = Json::parse(game_json("doom", "My Doom", games("doom").string()));
    earlier["archive_path"] = archive.string();
    earlier["exe_path"] = "GAME/PLAY.EXE";
    earlier["exe_args"] = "-nomusic";
    earlier["cycles"] = "max";
    earlier["memsize"] = 64;
    earlier["xms"] = true;
    earlier["ems"] = false;
    earlier["controller_map"] = Json{{"btn_a", "key_lctrl"}};
    start("[" + earlier.dump() + "]");
    platform.answers.push_back(ui::Answer::Yes);
    add_zip(archive);
    RenameModal* rename = wait_for_dialog<RenameModal>();
    ASSERT_NE(rename, nullptr);  // the chosen program stays: no picker
    EXPECT_EQ(rename->name_entry()->text(), "My Doom");
    rename->close();
    EXPECT_EQ(message_titles(), std::vector<std::string>{"yes_no: Duplicate"});
    for (const Library& library : {library(), saved_library()}) {
        ASSERT_EQ(library.size(), 1u);
        const Json& e = *library[0];
        for (const char* kept :
             {"id", "name", "exe_path", "exe_args", "cycles", "memsize", "xms", "ems", "controller_map"}) {
            // at() throws when a field is missing, so a setting that was dropped fails the test
            // just as a changed one does.
            EXPECT_EQ(e.at(kept), earlier.at(kept)) << kept;
        }
    }
    // The files are refreshed; the saved games stay.
    EXPECT_EQ(read_file(games("doom/GAME/PLAY.EXE")), "MZ new");
    EXPECT_EQ(read_file(games("doom/NEW.WAD")), "new");
    EXPECT_EQ(read_file(games("doom/DOOMSAV0.DSG")), "saved game");
}

TEST_F(ArchiveImport, StopThenANewDropRunsTheNewBatch) {
    start();
    const std::vector<fs::path> first = small_archives({"a", "b", "c", "d", "e", "f"});
    const size_t at_once = std::min<size_t>(batch_parallelism(), first.size());
    platform.hold_workers = true;
    platform.answers.push_back(ui::Answer::Yes);
    platform.chosen_file_sets.push_back(first);
    QTest::mouseClick(app->btn_add_zip, Qt::LeftButton);
    QTest::mouseClick(app->btn_stop_batch, Qt::LeftButton);
    platform.answers.push_back(ui::Answer::Yes);
    // Dropped while the first batch still waits for its held imports. The worker count below stays
    // the same, but the hint already speaks of the new batch.
    drop(small_archives({"x", "y"}));
    // The new batch starts once the stopping one's imports free their places.
    EXPECT_EQ(platform.workers_started(), static_cast<int>(at_once));
    EXPECT_FALSE(app->hint_label->text().startsWith("Stopping")) << app->hint_label->text().toStdString();
    platform.release_workers();
    // Two questions and two reports: each batch ends with a report of its own.
    ASSERT_TRUE(wait_until([&] { return message_titles().size() == 4; }, 60000));
    EXPECT_EQ(message_titles(), (std::vector<std::string>{"yes_no: Import Games", "yes_no: Import Games",
                                                          "report: Import Finished", "report: Import Finished"}));
    QStringList reports{platform.messages[2].text, platform.messages[3].text};
    reports.sort();  // either batch may end first
    EXPECT_EQ(reports[0], "Games added: 2\nGames whose program is chosen at their first launch: 0\nFailed: 0");
    EXPECT_TRUE(reports[1].endsWith(QStringLiteral("stopped: %1").arg(6 - at_once))) << reports[1].toStdString();
    // The imports that were running at the stop and the two of the new batch.
    EXPECT_EQ(saved_library().size(), at_once + 2);
    EXPECT_FALSE(app->batch_bar->isVisible());
}

TEST_F(ArchiveImport, DuplicateNoDuringABatchLetsTheBatchFinish) {
    const fs::path doom = make_archive("doom.zip", ArchiveKind::Zip, {file_member("DOOM.EXE", "MZ")});
    write_file(games("doom/DOOM.EXE"), "MZ");
    Json earlier = Json::parse(game_json("doom", "Doom", games("doom").string()));
    earlier["archive_path"] = doom.string();
    start("[" + earlier.dump() + "]");
    const fs::path keen = make_archive("keen.zip", ArchiveKind::Zip, {file_member("KEEN.EXE", "MZ")});
    // While the single import's question holds the folder, a batch with the
    // same archive starts; its item waits for the folder.
    platform.while_box_open = [&](const test::ScriptedPlatform::Message& m) {
        if (m.title == "Duplicate") {
            platform.answers.push_back(ui::Answer::Yes);  // the batch's question
            drop({doom, keen});
            platform.answers.push_back(ui::Answer::No);  // the question that holds the folder
        }
    };
    add_zip(doom);
    // The lambda refers to locals of this test and has done its work; later boxes are not to run
    // it.
    platform.while_box_open = nullptr;
    const test::ScriptedPlatform::Message* report = wait_for_report();
    ASSERT_NE(report, nullptr);
    // The No ended just the single import. The batch's doom got the folder then and counts as
    // added beside keen, yet it replaces its earlier entry, so the library holds two games.
    EXPECT_TRUE(report->text.startsWith("Games added: 2\n")) << report->text.toStdString();
    EXPECT_EQ(saved_library().size(), 2u);
}

TEST_F(ArchiveImport, BatchOnALibraryThatCannotBeSavedReportsItOnce) {
    start();
    // The save's temporary file cannot be made.
    fs::create_directories(paths().LIBRARY_FILE.string() + ".saving-" + std::to_string(::getpid()));
    platform.answers.push_back(ui::Answer::Yes);
    // Five games give the batch several occasions to save, yet the failure may show up in the
    // final report alone and not as a box for each attempt.
    platform.chosen_file_sets.push_back(small_archives({"a", "b", "c", "d", "e"}));
    QTest::mouseClick(app->btn_add_zip, Qt::LeftButton);
    const test::ScriptedPlatform::Message* report = wait_for_report();
    ASSERT_NE(report, nullptr);
    settle();
    EXPECT_EQ(message_titles(), (std::vector<std::string>{"yes_no: Import Games", "report: Import Finished"}));
    EXPECT_TRUE(report->text.contains("\n\nThe library could not be saved: Is a directory\n"))
        << report->text.toStdString();
    // The games have joined in memory even though no save worked, and no library file was left
    // behind.
    EXPECT_EQ(library().size(), 5u);
    EXPECT_FALSE(fs::exists(paths().LIBRARY_FILE));
}

}  // namespace
}  // namespace tavrin
