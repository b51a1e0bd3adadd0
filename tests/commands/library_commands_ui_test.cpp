/*
 * These tests drive the library window through the fixture and check both what the user sees and
 * what ends up in the library file. A test starts the program, often with its own library text,
 * queues the answers to coming questions in platform.answers, then clicks or presses keys.
 * Afterwards it compares the list, the library in memory, the recorded messages and the file on
 * disk, which should agree unless a save failed. Answers have to be queued before the click that
 * opens the question. Tests that loop over cases clear what a pass left behind, so that counts and
 * folders start fresh.
 */
#include <unistd.h>

#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "library/library_file.h"
#include "support/app_fixture.h"
#include "support/file_size_limit.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::AppFixture;
using test::read_file;
using test::write_file;

class LibraryEdits : public AppFixture {
protected:
    // Puts one file in the folder, so a later check can tell a folder kept with its contents from
    // one that was emptied or deleted. `folder` may have several levels, such as "pack/doom".
    fs::path make_game(const std::string& folder) {
        const fs::path dir = paths().GAMES_DIR / folder;
        write_file(dir / "GAME.EXE", "MZ");
        return dir;
    }
    // Reads the disk on each call, so it shows what was saved and not what the program holds in
    // memory.
    std::string library_text() const { return read_file(paths().LIBRARY_FILE); }
};

TEST_F(LibraryEdits, NoFileGivesAnEmptyListAndTheFirstChangeWritesOneEntry) {
    start();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(fs::exists(paths().LIBRARY_FILE));

    program->library.put_last(make_entry(Json{{"id", "doom"}, {"name", "Doom"}}));
    ASSERT_TRUE(edits().save());
    // The whole text is compared to fix the format: two spaces of indent per level, the fields in
    // the order given and no line break at the end.
    EXPECT_EQ(library_text(), "[\n  {\n    \"id\": \"doom\",\n    \"name\": \"Doom\"\n  }\n]");
}

TEST_F(LibraryEdits, UnreadableFileShowsNothingAndIsSetAsideAtTheFirstSave) {
    // The first text is no JSON at all; the second is valid JSON, but an object where the library
    // is an array. Both must be handled alike.
    for (const char* content : {"this is not json", "{\"games\": []}"}) {
        SCOPED_TRACE(content);
        write_file(paths().LIBRARY_FILE, content);
        start();
        EXPECT_TRUE(rows().isEmpty());
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_EQ(library_text(), content);  // untouched until something changes

        program->library.put_last(make_entry(Json{{"id", "doom"}, {"name", "Doom"}}));
        ASSERT_TRUE(edits().save());
        EXPECT_EQ(read_file(paths().LIBRARY_FILE.string() + ".unreadable"), content);
        ASSERT_TRUE(edits().save());  // set aside once only
        // Without this the second pass would begin with the first pass's copy already in place.
        fs::remove(paths().LIBRARY_FILE.string() + ".unreadable");
        fs::remove(paths().LIBRARY_FILE);
        program.reset();
    }
}

TEST_F(LibraryEdits, RenameKeepsUnknownFieldsAndTheFilter) {
    // A nested field and a number kept as a string: the save must write both back in the same
    // form.
    const std::string doom = R"({"id": "doom", "name": "Doom", "archive_name": "doom.zip",
        "extracted_path": "/x", "mystery": [1, {"deep": true}], "memsize": "24"})";
    start("[" + doom + "," + game_json("hex", "Hexen", "/y") + "]");
    type_in_search("hex");
    ASSERT_EQ(rows().size(), 1);

    // An index into the library, not into the list: the filter shows Hexen only, yet this is Doom.
    const Entry entry = library()[0];
    edits().store_name(entry, "Doom \u00c9dition");
    // The new name does not match "hex" either, so the edited game must not slip into the filtered
    // list.
    EXPECT_EQ(rows(), QStringList{"  Hexen"});
    EXPECT_EQ(app->search_box->text(), "hex");
    const std::string text = library_text();
    EXPECT_NE(text.find("\"name\": \"Doom \\u00c9dition\""), std::string::npos);
    EXPECT_NE(text.find("\"mystery\": [\n"), std::string::npos);
    EXPECT_NE(text.find("\"memsize\": \"24\""), std::string::npos);

    // The same name again still rewrites the file.
    fs::remove(paths().LIBRARY_FILE);
    // The file was just removed, so only this call can have brought it back.
    edits().store_name(entry, "Doom \u00c9dition");
    EXPECT_TRUE(fs::exists(paths().LIBRARY_FILE));
}

TEST_F(LibraryEdits, RemovingAManagedGameAsksThreeWays) {
    // The two results differ for No alone, which drops the entry but leaves the files.
    struct Case {
        ui::Answer answer;
        bool entry_gone;
        bool folder_gone;
    };
    for (const Case& c : {Case{ui::Answer::Yes, true, true}, Case{ui::Answer::No, true, false},
                          Case{ui::Answer::Cancel, false, false}}) {
        const fs::path folder = make_game("doom");
        start("[" + game_json("doom", "Doom", folder.string()) + "]");
        platform.answers = {c.answer};
        click_row(0);
        QTest::mouseClick(app->btn_remove, Qt::LeftButton);

        // Exactly one message: when nothing had to be kept back, no notice follows the question.
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].kind, "yes_no_cancel");
        EXPECT_EQ(platform.messages[0].default_answer, ui::Answer::Cancel);  // Return deletes nothing
        EXPECT_EQ(platform.messages[0].title, "Remove Game");
        EXPECT_EQ(platform.messages[0].text,
                  "Remove 'Doom' from your library?\n\nYes = remove entry AND delete files\n"
                  "No  = remove entry only, keep files");
        EXPECT_EQ(library().empty(), c.entry_gone);
        EXPECT_EQ(rows().isEmpty(), c.entry_gone);
        EXPECT_EQ(!fs::exists(folder), c.folder_gone);
        EXPECT_EQ(library_text().find("Doom") == std::string::npos, c.entry_gone);

        // The recorded messages outlive the program, and the next pass expects to count one again.
        platform.messages.clear();
        program.reset();
        fs::remove_all(paths().GAMES_DIR);
    }
}

TEST_F(LibraryEdits, FolderOutsideTheGamesFolderIsNeverDeleted) {
    // Two folders that must survive a Yes: one outside the games folder, and further down the
    // games folder itself, whose deletion would take all the games with it.
    const fs::path cd_game = dir / "cds" / "wc3";
    write_file(cd_game / "disc1.iso", "iso");
    fs::create_directories(paths().GAMES_DIR);
    start("[" + game_json("wc3", "Wing Commander III", cd_game.string()) + "," +
          game_json("games", "Whole Folder", paths().GAMES_DIR.string()) + "]");

    platform.answers = {ui::Answer::Yes, ui::Answer::Yes};
    for (int i = 0; i < 2; ++i) {
        // The index is 1 on the first pass and 0 on the second, so Wing Commander III goes first
        // and Whole Folder after it.
        click_row(rows().size() - 1);  // by name, Wing Commander III comes last
        QTest::mouseClick(app->btn_remove, Qt::LeftButton);
    }
    ASSERT_EQ(platform.messages.size(), 2u);
    // With no files to delete there is no third choice, and the default moves from Cancel to No.
    EXPECT_EQ(platform.messages[0].kind, "yes_no");
    EXPECT_EQ(platform.messages[0].default_answer, ui::Answer::No);
    EXPECT_EQ(platform.messages[0].text,
              "Remove 'Wing Commander III' from your library?\nThe game folder will not be deleted.");
    EXPECT_EQ(platform.messages[1].kind, "yes_no");
    EXPECT_TRUE(library().empty());
    EXPECT_TRUE(fs::exists(cd_game / "disc1.iso"));
    EXPECT_TRUE(fs::exists(paths().GAMES_DIR));
}

TEST_F(LibraryEdits, AnsweringNoToAnUnmanagedGameChangesNothing) {
    start("[" + game_json("wc3", "WC3", (dir / "cds").string()) + "]");
    platform.answers = {ui::Answer::No};
    click_row(0);
    QTest::mouseClick(app->btn_remove, Qt::LeftButton);
    EXPECT_EQ(library().size(), 1u);
    // The button is still enabled because the clicked row is still selected.
    EXPECT_TRUE(app->btn_launch->isEnabled());
}

TEST_F(LibraryEdits, DeletingAGameKeepsWhatItsLinksPointTo) {
    const fs::path folder = make_game("doom");
    write_file(dir / "saves" / "slot1.sav", "precious");
    // The link lies inside the folder to be deleted but leads out of the games folder. Deleting
    // has to remove the link itself and not walk through it.
    fs::create_directory_symlink(dir / "saves", folder / "SAVES");
    start("[" + game_json("doom", "Doom", folder.string()) + "," + game_json("hex", "Hexen", "/y") + "]");
    // With this filter Doom is the only row, and after its removal the list is empty although
    // Hexen is still in the library.
    type_in_search("doom");
    platform.answers = {ui::Answer::Yes};
    click_row(0);
    QTest::mouseClick(app->btn_remove, Qt::LeftButton);

    EXPECT_FALSE(fs::exists(folder));
    EXPECT_EQ(read_file(dir / "saves" / "slot1.sav"), "precious");
    EXPECT_EQ(rows(), QStringList{});  // the filter still holds
    EXPECT_EQ(app->search_box->text(), "doom");
    EXPECT_FALSE(app->btn_launch->isEnabled());
    // Every game again: the one that is left is selected, so Delete or
    // Return work on it at once.
    QTest::keyClick(app->search_box, Qt::Key_Escape);
    ASSERT_TRUE(app->selected_entry());
    EXPECT_EQ(entry_name(*app->selected_entry()), "Hexen");
    EXPECT_TRUE(app->btn_launch->isEnabled());
}

TEST_F(LibraryEdits, YesKeepsAFolderThatAnotherEntryStillUses) {
    // The other entry's folder: the same one, the same one through a link,
    // one inside it, one around it.
    struct Case {
        std::string removed;
        std::string other;
    };
    for (const Case& c : {Case{"doom", "doom"}, Case{"doom", "link-to-doom"}, Case{"doom", "doom/addon"},
                          Case{"pack/doom", "pack"}}) {
        SCOPED_TRACE(c.other);
        const fs::path folder = make_game(c.removed);
        // This makes a real folder in the link case too, so the empty folder is removed again
        // before the link takes its name. Where the folder exists already, as for "doom" and
        // "pack", the call does nothing.
        fs::create_directories(paths().GAMES_DIR / c.other);
        if (c.other == "link-to-doom") {
            fs::remove(paths().GAMES_DIR / c.other);
            fs::create_directory_symlink(folder, paths().GAMES_DIR / c.other);
        }
        // Doom sorts before Other, so row 0 is the game to remove in each case.
        start("[" + game_json("doom", "Doom", folder.string()) + "," +
              game_json("other", "Other", (paths().GAMES_DIR / c.other).string()) + "]");
        platform.answers = {ui::Answer::Yes};
        click_row(0);
        QTest::mouseClick(app->btn_remove, Qt::LeftButton);

        // Looks for the file and not just the folder, since a folder emptied by mistake would
        // still exist.
        EXPECT_TRUE(fs::exists(folder / "GAME.EXE"));
        EXPECT_EQ(rows(), QStringList{"  Other"});
        // The question comes first, then the notice that explains why Yes deleted nothing.
        ASSERT_EQ(platform.messages.size(), 2u);
        EXPECT_EQ(platform.messages[1].kind, "info");
        EXPECT_EQ(platform.messages[1].title, "Remove Game");
        EXPECT_EQ(platform.messages[1].text,
                  QString::fromStdString("The files of 'Doom' were kept: 'Other' in your library still uses this "
                                         "folder:\n" + folder.string()));

        platform.messages.clear();
        program.reset();
        fs::remove_all(paths().GAMES_DIR);
    }
}

TEST_F(LibraryEdits, FailedSaveIsReportedAndTheChangeIsWrittenByTheNextSave) {
    start("[" + game_json("doom", "Doom", "/x") + "]");
    const std::string before = library_text();
    const Entry entry = library()[0];
    {
        // The limit is the size of the present file, so the same library with a name some 200
        // characters longer cannot fit. The block ends the limit before the later save.
        test::FileSizeLimit full_disc(before.size());
        edits().store_name(entry, "Doom " + std::string(200, 'I'));
    }
    // A failed save must leave the old file whole, neither cut short nor half replaced.
    EXPECT_EQ(library_text(), before);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "error");
    EXPECT_EQ(platform.messages[0].title, "Library Not Saved");
    EXPECT_EQ(platform.messages[0].text, QString::fromStdString("The library could not be saved to\n" +
                                                                paths().LIBRARY_FILE.string() +
                                                                "\n\nFile too large"));
    // The window shows what memory holds, and the next save writes it.
    EXPECT_EQ(rows(), QStringList{QString::fromStdString("  Doom " + std::string(200, 'I'))});
    // The same entry on both sides brings no new settings; the call is made for its save, which
    // has to carry the earlier rename along.
    edits().store_settings(entry, entry);
    EXPECT_NE(library_text().find(std::string(200, 'I')), std::string::npos);
    // Still the one error from before: a save that works reports nothing.
    EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(LibraryEdits, LeftoverSavesAreClearedAtStart) {
    // Process ids are reused, so a leftover can bear the id of the program now running. That match
    // must not keep it from being cleared.
    write_file(paths().LIBRARY_FILE.string() + ".saving-" + std::to_string(::getpid()), "[");
    start("[" + game_json("doom", "Doom", "/x") + "]");
    EXPECT_FALSE(fs::exists(paths().LIBRARY_FILE.string() + ".saving-" + std::to_string(::getpid())));
    EXPECT_EQ(rows(), QStringList{"  Doom"});
}

TEST_F(LibraryEdits, SettingsAndControllerStoresSaveWithoutRebuildingTheList) {
    start("[" + game_json("doom", "Doom", "/x") + "]");
    click_row(0);
    Entry copy = make_entry(*library()[0]);
    (*copy)["cycles"] = "max";
    edits().store_settings(library()[0], copy);
    EXPECT_EQ(entry_cycles(*library()[0]), "max");
    edits().store_controller_map(library()[0], Json{{"btn_a", "key_lctrl"}});
    EXPECT_TRUE(app->btn_launch->isEnabled());  // still selected: no rebuild
    // The indent shows where the map landed: its brace closes at four spaces, level with the
    // entry's other fields.
    EXPECT_NE(library_text().find("\"controller_map\": {\n      \"btn_a\": \"key_lctrl\"\n    }"), std::string::npos);
}

// Games chosen with Ctrl and a click go with one question that counts them:
// Yes deletes the files of the games in the games folder, but not a folder a
// game left in the library still uses, nor the folder of a running game, nor
// a folder of the user's.
TEST_F(LibraryEdits, RemovingSelectedGamesAsksOnceForAll) {
    const fs::path doom = make_game("doom");
    // Keen and Keen 2 both use this folder, and only Keen will be removed.
    const fs::path shared = make_game("shared");
    const fs::path hexen = make_game("hexen");
    const fs::path cd_game = dir / "cds" / "wc3";
    write_file(cd_game / "disc1.iso", "iso");
    start("[" + game_json("doom", "Doom", doom.string()) + "," + game_json("keen", "Keen", shared.string()) + "," +
          game_json("keen2", "Keen 2", shared.string()) + "," +
          game_json("wc3", "Wing Commander III", cd_game.string()) + "," + game_json("hexen", "Hexen", hexen.string()) +
          "]");
    // The game is only reported as started, none is launched; the refresh then puts the mark on
    // its row.
    program->running_games.started("hexen");
    app->refresh_list();
    ASSERT_EQ(rows(),
              (QStringList{"  Doom", "  Hexen" + App::RUNNING_MARK, "  Keen", "  Keen 2", "  Wing Commander III"}));
    click_row(0);
    QListView* list = app->listbox;
    // Rows follow the names, not the file, so these are Hexen, Keen and Wing Commander III, added
    // to Doom. Row 3, Keen 2, stays out to keep the shared folder in use.
    for (const int row : {1, 2, 4}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(list->model()->index(row, 0)).center());
    }
    ASSERT_EQ(app->selected_entries().size(), 4u);

    // Cancel changes nothing; then the menu's Remove on one of them acts on
    // all of them.
    platform.answers = {ui::Answer::Cancel};
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "yes_no_cancel");
    EXPECT_EQ(platform.messages[0].title, "Remove Games");
    EXPECT_EQ(platform.messages[0].default_answer, ui::Answer::Cancel);
    // The names come in list order and without the running mark.
    EXPECT_EQ(platform.messages[0].text,
              "Remove these 4 games from your library?\n\n  Doom\n  Hexen\n  Keen\n  Wing Commander III\n\n"
              "Yes = remove entries AND delete files\nNo  = remove entries only, keep files\n\n"
              "Folders outside Tavrin's games folder are never deleted.");
    EXPECT_EQ(library().size(), 5u);

    platform.answers = {ui::Answer::Yes};
    right_click_row(4);
    ASSERT_TRUE(app->context_menu);
    EXPECT_EQ(app->selected_entries().size(), 4u) << "a right-click on a selected row keeps the selection";
    for (QAction* action : app->context_menu->actions()) {
        if (action->text() == "\U0001f5d1  Remove") {
            action->trigger();
        }
    }
    // The count includes the cancelled question, as the messages were not cleared in between.
    ASSERT_EQ(platform.messages.size(), 3u);
    EXPECT_EQ(platform.messages[1].kind, "yes_no_cancel");
    EXPECT_EQ(platform.messages[2].kind, "info");
    // Only folders that Yes would otherwise have deleted are named. The one outside the games
    // folder is missing here because the question already covered it.
    EXPECT_EQ(platform.messages[2].text, "These folders were kept: games in your library still use them:\n" +
                                             QString::fromStdString(shared.string()) +
                                             "\n\nThese folders were kept: their games are running:\n" +
                                             QString::fromStdString(hexen.string()));
    EXPECT_EQ(rows(), QStringList{"  Keen 2"});
    // Parses the saved text, so the check covers the file and not only the list.
    const std::optional<Library> saved = parse_library(library_text());
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ(entry_id(*saved->front()), "keen2");
    EXPECT_FALSE(fs::exists(doom));
    EXPECT_TRUE(fs::exists(shared / "GAME.EXE"));
    EXPECT_TRUE(fs::exists(hexen / "GAME.EXE"));
    EXPECT_TRUE(fs::exists(cd_game / "disc1.iso"));
}

}  // namespace
}  // namespace tavrin
