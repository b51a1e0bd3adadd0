/*
 * Drives the Game Settings dialog as a user would, with clicks and keys, and checks what ends up
 * in the library file. The fixture writes a small games database before a test starts the program
 * with a library; the dialog is then opened from a row's context menu, edited, and saved, applied
 * or closed. A save is judged by reading the library file again, sometimes also by the entries in
 * memory or by the configuration a launch hands to the emulator. Row numbers in the list and
 * positions in the file are separate things: the list sorts by name.
 */
#include "settings/game_settings_modal.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include "common/process.h"
#include "dialogs/rename_modal.h"
#include "library/library_file.h"
#include "settings/dosbox_settings_panel.h"
#include "support/app_fixture.h"
#include "support/dialog_driver.h"

namespace tavrin {
namespace {

using test::button;
using test::read_file;
using test::write_file;

// Drawn as "✓  Apply & Save": a double ampersand shows one.
const QString APPLY = QStringLiteral("\u2713  Apply && Save");

// A small games database: the two Doom records, a record without settings,
// one without a title, and 35 numbered quests.
std::string database_text() {
    // The order of insertion counts: searches are expected to list doom before doom2.
    Json games = Json::object();
    games["doom"] = {{"title", "DOOM"}, {"cycles", "max"}, {"memsize", 16}, {"xms", true}, {"ems", true}};
    // Memory is text and ems a number on purpose: applying this record has to store the number 32
    // and the boolean false.
    games["doom2"] = {
        {"title", "DOOM II: Hell on Earth"}, {"cycles", 25000}, {"memsize", "32"}, {"xms", false}, {"ems", 0}};
    games["mystery"] = {{"title", "Mystery Mansion"}};
    games["nameless"] = {{"cycles", 4000}, {"memsize", 8}};
    // More quests than the 20 rows the result list shows, so that a search can tell the rows shown
    // from the matches counted.
    for (int i = 1; i <= 35; ++i) {
        games["quest" + std::to_string(i)] = {{"title", "Quest Number " + std::to_string(i)}, {"cycles", 3000}};
    }
    return Json{{"games", games}}.dump(2);
}

// Fixture for the dialog's tests. A test calls start or start_library first, then open_settings,
// and reads the outcome with saved().
class GameSettings : public test::AppFixture {
protected:
    // The database has to be on disk before the program looks up a match for the dialog; a test
    // that wants it missing removes it afterwards.
    void SetUp() override { write_file(paths().EXODOS_FILE, database_text()); }

    // A library of Doom (no settings of its own), Hexen (settings of its own)
    // and, on request, a disc game.
    void start_library(const std::string& extra = {}) {
        // Cycles, memory and xms differ from the dialog's defaults of 3000, 16 and on, so a test
        // can tell stored values from defaults.
        Json hexen = Json::parse(game_json("hexen", "Hexen", "/g/hexen"));
        hexen["cycles"] = "12000";
        hexen["memsize"] = 32;
        hexen["xms"] = false;
        hexen["ems"] = true;
        // The extra text is pasted in behind Hexen as it is, so it has to begin with a comma when
        // it adds entries.
        start("[" + game_json("doom", "Doom", "/g/doom") + "," + hexen.dump() + extra + "]");
    }

    // Chooses Game Settings in the context menu of `row`, as the user does.
    GameSettingsModal* open_settings(int row) {
        // Gives nullptr when the menu, its item or an active dialog does not appear, so callers
        // assert on the result before using it.
        right_click_row(row);
        if (!app->context_menu) {
            return nullptr;
        }
        QAction* settings = nullptr;
        for (QAction* a : app->context_menu->actions()) {
            if (a->text() == "\u2699  Game Settings") {
                settings = a;
            }
        }
        // The action was found before the menu closes and is triggered after it, so the menu's
        // actions have to outlive the close.
        app->context_menu->close();
        if (settings == nullptr) {
            return nullptr;
        }
        settings->trigger();
        GameSettingsModal* dialog = test::open_dialog<GameSettingsModal>(app->root());
        // The dialog has to be the active window before it is handed out, because the tests type
        // into it and check which widget has the focus.
        return dialog != nullptr && test::wait_active(dialog) ? dialog : nullptr;
    }

    // Clicks into the entry, selects what it holds and types over it.
    static void retype(QLineEdit* entry, const QString& text) {
        // Real key events are sent instead of setting the text, so the dialog's handling of typing
        // runs as well. The old text is deleted first; with an empty new text the entry is
        // therefore left empty.
        QTest::mouseClick(entry, Qt::LeftButton);
        QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(entry, Qt::Key_Backspace);
        QTest::keyClicks(entry, text);
    }

    static void type_search(GameSettingsModal* dialog, const QString& text) {
        // Adds to what the search entry holds and clears nothing; a second search in the same
        // dialog goes through retype instead.
        QTest::mouseClick(dialog->search_entry(), Qt::LeftButton);
        QTest::keyClicks(dialog->search_entry(), text);
    }

    static QStringList result_rows(const GameSettingsModal* dialog) {
        QStringList out;
        for (int i = 0; i < dialog->result_list()->count(); ++i) {
            out << dialog->result_list()->item(i)->text();
        }
        return out;
    }

    // The library file as saved, entry by entry.
    Json saved() const { return Json::parse(read_file(paths().LIBRARY_FILE)); }
};

QColor text_colour(QWidget* widget) {
    // A style sheet reaches the palette when the widget is polished; without this call the colour
    // read could be the one from before.
    widget->ensurePolished();
    return widget->palette().color(widget->foregroundRole());
}

TEST_F(GameSettings, OpensFromTheMenuAsAFixedWindowWithTheMatchLine) {
    start_library();
    // The pointer turns null if closing deletes the dialog. That is why later checks ask for the
    // dialog and its visibility together: deleted and hidden both count as closed.
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Game Settings \u2014 Doom");
    EXPECT_EQ(dialog->size(), QSize(480, 760));
    // Equal minimum and maximum sizes are what make the window fixed.
    EXPECT_EQ(dialog->minimumSize(), QSize(480, 760));
    EXPECT_EQ(dialog->maximumSize(), QSize(480, 760));
    EXPECT_EQ(dialog->windowHandle()->transientParent(), app->root()->windowHandle());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->match_line()->text(), "ExoDOS match: DOOM");
    EXPECT_EQ(text_colour(dialog->match_line()), QColor("#4a9960"));
    EXPECT_TRUE(dialog->match_line()->font().bold());
    QStringList buttons;
    for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
        buttons << b->text();
    }
    // The comparison covers the order as well as the texts, so a button added to the dialog or
    // created at another point has to be entered here too.
    EXPECT_EQ(buttons, (QStringList{"Add", "Remove", "\U0001f4be  Save", "Cancel", "Search", APPLY}));
    // A single ampersand in a button's text would be taken as the mark of a keyboard shortcut. An
    // empty shortcut shows that the doubled one is read as a plain character.
    EXPECT_TRUE(button(dialog, APPLY)->shortcut().isEmpty());
    EXPECT_EQ(dialog->status_line()->text(), "");
    EXPECT_EQ(dialog->result_list()->count(), 0);
    // Every part of the window fits into its fixed size.
    for (const QWidget* child : dialog->findChildren<QWidget*>()) {
        // A child's geometry is relative to its parent, so only direct children can be measured
        // against the dialog's height of 760.
        if (child->isVisible() && child->parentWidget() == dialog.data()) {
            EXPECT_LE(child->geometry().bottom(), 760) << child->metaObject()->className();
        }
    }
    dialog->close();
}

TEST_F(GameSettings, WithoutAMatchOrWithoutADatabaseTheLineSaysSo) {
    start("[" + game_json("zz", "Qwzx Plumbus", "/g/zz") + "]");
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->match_line()->text(), "No ExoDOS match \u2014 set manually or search below");
    EXPECT_EQ(text_colour(dialog->match_line()), QColor("#999999"));
    dialog->close();

    // The program keeps running while the database goes away. The next dialog has to open as for
    // an unmatched game, and its search has to end empty instead of failing.
    std::filesystem::remove(paths().EXODOS_FILE);
    dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->match_line()->text(), "No ExoDOS match \u2014 set manually or search below");
    type_search(dialog, "doom");
    EXPECT_EQ(dialog->status_line()->text(), "No matches found.");
    dialog->close();
}

TEST_F(GameSettings, AnEntryWithoutSettingsOpensWithTheDefaultsAndSaveStoresThem) {
    start_library();
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    // The database record for Doom says max cycles, yet the entry shows 3000: a match is named in
    // the line above but its values are not filled in until the user applies them.
    EXPECT_EQ(dialog->cycles_entry()->text(), "3000");
    EXPECT_EQ(dialog->mem_entry()->text(), "16");
    EXPECT_TRUE(dialog->xms_box()->isChecked());
    EXPECT_TRUE(dialog->ems_box()->isChecked());
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);

    EXPECT_FALSE(dialog && dialog->isVisible());
    const Json doom = saved()[0];
    // Cycles are stored as text and memory as a number, whatever the entries on the dialog look
    // like.
    EXPECT_EQ(doom["cycles"], "3000");
    EXPECT_EQ(doom["memsize"], 16);
    EXPECT_EQ(doom["xms"], true);
    EXPECT_EQ(doom["ems"], true);
    EXPECT_EQ(rows(), (QStringList{"  Doom", "  Hexen"}));
}

TEST_F(GameSettings, AnEntrysOwnSettingsShowAndEditedOnesAreStored) {
    start_library();
    QPointer<GameSettingsModal> dialog = open_settings(1);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->cycles_entry()->text(), "12000");
    EXPECT_EQ(dialog->mem_entry()->text(), "32");
    EXPECT_FALSE(dialog->xms_box()->isChecked());
    EXPECT_TRUE(dialog->ems_box()->isChecked());
    // The blanks around the text are dropped before it is stored, while those between the words
    // stay.
    retype(dialog->cycles_entry(), "  max limit 35000 ");
    QTest::mouseClick(dialog->xms_box(), Qt::LeftButton);
    QTest::mouseClick(dialog->ems_box(), Qt::LeftButton);
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);

    const Json hexen = saved()[1];
    EXPECT_EQ(hexen["cycles"], "max limit 35000");
    // The memory entry was not touched, so Save has to write back the value the dialog opened
    // with.
    EXPECT_EQ(hexen["memsize"], 32);
    EXPECT_EQ(hexen["xms"], true);
    EXPECT_EQ(hexen["ems"], false);
    // The entry in memory must have changed along with the file, since later dialogs and launches
    // work from the running program.
    EXPECT_EQ(entry_cycles(*library()[1]), "max limit 35000");
}

// Cycles and memory are checked as they are typed. A value DOSBox cannot
// take shows a note that says what it takes, and Save keeps the dialog open
// and stores nothing; a memory size DOSBox changes is shown as it will be used.
TEST_F(GameSettings, ValuesDosboxCannotTakeAreRefusedAndChangedOnesShownAsUsed) {
    enum Field { Cycles, Mem };
    struct Case {
        Field field;
        QString typed;
        bool taken;
        Json stored;         // when taken
        QString note_start;  // of the field's note; empty for none
    };
    // Cycles that are accepted leave the hint with its examples standing, whereas the memory note
    // is empty for a size that needs no remark.
    const QString hint = "e.g.  3000  |  max  |  max limit 35000";
    const QString bad_cycles = "DOSBox cannot take this. Cycles are a number (3000), auto, max, max with a share";
    const QString bad_mem = "DOSBox cannot take this. Memory is a whole number of megabytes from 1 to 384.";
    // Each row is typed into Hexen's dialog in turn. Upper case MAX is refused, and a number too
    // long for an integer is refused instead of wrapping round. A size such as 24 is stored as
    // typed although its note says 16 is used: the note informs and does not rewrite the entry.
    const Case cases[] = {
        {Cycles, "12,000", false, {}, bad_cycles},
        {Cycles, "MAX", false, {}, bad_cycles},
        {Cycles, "max 150%", false, {}, bad_cycles},
        {Cycles, "fast", false, {}, bad_cycles},
        {Cycles, "12000", true, "12000", hint},
        {Cycles, " max 80% ", true, "max 80%", hint},
        {Cycles, "max limit 35000", true, "max limit 35000", hint},
        {Cycles, "auto", true, "auto", hint},
        {Cycles, "fixed 4000", true, "fixed 4000", hint},
        {Mem, "999", false, {}, bad_mem},
        {Mem, "0", false, {}, bad_mem},
        {Mem, "-4", false, {}, bad_mem},
        {Mem, "abc", false, {}, bad_mem},
        {Mem, "12.5", false, {}, bad_mem},
        {Mem, "", false, {}, bad_mem},
        {Mem, " 32 ", true, 32, ""},
        {Mem, "+8", true, 8, ""},
        {Mem, "24", true, 24, "DOSBox gets 16 MB: it offers 1, 2, 4, 8, 16, 32, 64, 128, 256 or 384."},
        {Mem, "64", true, 64, "Classic DOSBox gets at most 63 MB."},
        {Mem, "999999999999999999999", false, {}, bad_mem},
    };
    start_library();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Taken anew for each case, because the accepted ones before it have changed the file.
        const std::string before = read_file(paths().LIBRARY_FILE);
        // The dialog opens with what the previous accepted case stored. The last cycles case
        // leaves a valid value, so a refused memory case is refused for its memory alone.
        QPointer<GameSettingsModal> dialog = open_settings(1);
        ASSERT_TRUE(dialog);
        QLineEdit* entry = c.field == Cycles ? dialog->cycles_entry() : dialog->mem_entry();
        QLabel* note = c.field == Cycles ? dialog->cycles_note() : dialog->mem_note();
        retype(entry, c.typed);
        // Said while typing, before any Save.
        EXPECT_TRUE(c.note_start.isEmpty() ? note->text().isEmpty() : note->text().startsWith(c.note_start))
            << note->text().toStdString();
        QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);
        if (c.taken) {
            EXPECT_FALSE(dialog && dialog->isVisible());
            // The JSON comparison also checks the kind of value: the text 12000 for cycles, but
            // the number 32 for memory.
            EXPECT_EQ(saved()[1][c.field == Cycles ? "cycles" : "memsize"], c.stored);
        } else {
            // A refused Save leaves the dialog open with the focus in the entry at fault, so the
            // user can correct it at once. This has to be an assertion, since the dialog is closed
            // through the pointer below.
            ASSERT_TRUE(dialog && dialog->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), entry);
            EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);
            dialog->close();
        }
    }
}

TEST_F(GameSettings, AnEmptyCyclesTextIsStoredEmpty) {
    start_library();
    QPointer<GameSettingsModal> dialog = open_settings(1);
    ASSERT_TRUE(dialog);
    // Blanks are trimmed to nothing. Empty cycles are accepted and stored as an empty text, unlike
    // an empty memory entry, which is refused.
    retype(dialog->cycles_entry(), "   ");
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);
    EXPECT_EQ(saved()[1]["cycles"], "");
}

TEST_F(GameSettings, TwoCharactersStartNoSearchWhileReturnAndSearchDo) {
    start_library();
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    // Searching while typing starts at the third character, so two leave both the list and the
    // status line empty.
    type_search(dialog, "qu");
    EXPECT_EQ(dialog->result_list()->count(), 0);
    EXPECT_EQ(dialog->status_line()->text(), "");

    // Return searches whatever the length. The list stops at 20 rows while the status line still
    // counts the 35 matches.
    QTest::keyClick(dialog->search_entry(), Qt::Key_Return);
    EXPECT_EQ(dialog->result_list()->count(), 20);
    EXPECT_EQ(dialog->status_line()->text(), "35 result(s) \u2014 double-click or Apply to use");

    // Replacing the text with two characters starts no search and does not clear the list either;
    // the old rows stay until the Search button is used.
    retype(dialog->search_entry(), "do");
    EXPECT_EQ(dialog->result_list()->count(), 20);  // the earlier search still shows
    QTest::mouseClick(button(dialog, "Search"), Qt::LeftButton);
    EXPECT_EQ(result_rows(dialog),
              (QStringList{"  DOOM   [max cycles / 16MB]", "  DOOM II: Hell on Earth   [25000 cycles / 32MB]"}));
    EXPECT_EQ(dialog->status_line()->text(), "2 result(s) \u2014 double-click or Apply to use");
    dialog->close();
}

TEST_F(GameSettings, AThirdCharacterThatIsABlankSearchesTheTrimmedTwo) {
    start_library();
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    // The length is counted with the blank, which makes three and starts the search, but the query
    // is trimmed, so the rows are those of the two letters.
    type_search(dialog, "do ");
    EXPECT_EQ(result_rows(dialog),
              (QStringList{"  DOOM   [max cycles / 16MB]", "  DOOM II: Hell on Earth   [25000 cycles / 32MB]"}));
    // A search selects its first row, so Apply works straight away without a click in the list.
    EXPECT_EQ(dialog->result_list()->currentRow(), 0);
    dialog->close();
}

TEST_F(GameSettings, AKeyThatChangesNothingSearchesAgainAndSelectsTheFirstRow) {
    start_library();
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    type_search(dialog, "doo");
    ASSERT_EQ(dialog->result_list()->count(), 2);
    // The item's rectangle is in coordinates of the list's viewport, so the click has to be sent
    // there and not to the list itself.
    const QRect second = dialog->result_list()->visualItemRect(dialog->result_list()->item(1));
    QTest::mouseClick(dialog->result_list()->viewport(), Qt::LeftButton, {}, second.center());
    ASSERT_EQ(dialog->result_list()->currentRow(), 1);

    QTest::mouseClick(dialog->search_entry(), Qt::LeftButton);
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Shift}) {
        // The second row is selected again before each key. Its falling back to the first row is
        // the visible sign that a new search ran, since the rows themselves stay the same.
        dialog->result_list()->setCurrentRow(1);
        QTest::keyClick(dialog->search_entry(), key);
        EXPECT_EQ(dialog->result_list()->currentRow(), 0);
        EXPECT_EQ(dialog->result_list()->count(), 2);
    }
    dialog->close();
}

TEST_F(GameSettings, ResultRowsShowQuestionMarksAndKeysAndApplyTheirDefaults) {
    start_library();
    QPointer<GameSettingsModal> dialog = open_settings(1);  // Hexen: xms off
    ASSERT_TRUE(dialog);
    type_search(dialog, "nameless");
    // A record without a title is shown under its key.
    EXPECT_EQ(result_rows(dialog), QStringList{"  nameless   [4000 cycles / 8MB]"});
    retype(dialog->search_entry(), "mystery");
    // Missing cycles and memory are shown as question marks, but applying the record below stores
    // real values for them.
    EXPECT_EQ(result_rows(dialog), QStringList{"  Mystery Mansion   [? cycles / ?MB]"});

    QTest::mouseClick(button(dialog, APPLY), Qt::LeftButton);
    EXPECT_FALSE(dialog && dialog->isVisible());
    const Json hexen = saved()[1];
    // Fields the record lacks are filled in as auto, 16, on and on. The cycles differ from the
    // 3000 of an entry without settings, and xms turning on shows that Hexen's own value was
    // replaced and not kept.
    EXPECT_EQ(hexen["cycles"], "auto");
    EXPECT_EQ(hexen["memsize"], 16);
    EXPECT_EQ(hexen["xms"], true);
    EXPECT_EQ(hexen["ems"], true);
}

TEST_F(GameSettings, DoubleClickReturnAndApplyEachApplySaveAndClose) {
    // The three ways all pick the second row. The first is selected by the search itself, so
    // picking that one would not show that the user's choice counts.
    const std::pair<const char*, std::function<void(GameSettingsModal*)>> ways[] = {
        {"double-click", [](GameSettingsModal* d) { test::double_click_row(d->result_list(), 1, Qt::LeftButton); }},
        {"Return in the list",
         [](GameSettingsModal* d) {
             // The click both selects the row and gives the list the focus, as a user would before
             // pressing Return.
             QTest::mouseClick(d->result_list()->viewport(), Qt::LeftButton, {},
                               d->result_list()->visualItemRect(d->result_list()->item(1)).center());
             QTest::keyClick(d->result_list(), Qt::Key_Return);
         }},
        {"Apply & Save",
         [](GameSettingsModal* d) {
             d->result_list()->setCurrentRow(1);
             QTest::mouseClick(button(d, APPLY), Qt::LeftButton);
         }},
    };
    for (const auto& [name, apply] : ways) {
        SCOPED_TRACE(name);
        start_library();
        QPointer<GameSettingsModal> dialog = open_settings(0);
        ASSERT_TRUE(dialog);
        type_search(dialog, "doom");
        apply(dialog);
        EXPECT_FALSE(dialog && dialog->isVisible());
        const Json doom = saved()[0];
        // The record's values are converted on the way: the number 25000 becomes text, the text 32
        // becomes a number and the 0 for ems becomes false.
        EXPECT_EQ(doom["cycles"], "25000");
        EXPECT_EQ(doom["memsize"], 32);
        EXPECT_EQ(doom["xms"], false);
        EXPECT_EQ(doom["ems"], false);
        // Ends the program of this round, so the next one starts with a fresh library in which
        // Doom has no settings again.
        program.reset();
    }
}

TEST_F(GameSettings, ApplyWithoutAMatchDoesNothing) {
    start_library();
    const std::string before = read_file(paths().LIBRARY_FILE);
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    type_search(dialog, "qwzx");
    EXPECT_EQ(dialog->status_line()->text(), "No matches found.");
    EXPECT_EQ(dialog->result_list()->count(), 0);
    // With an empty list neither the button nor Return has a row to apply, so the dialog has to
    // stay open and the file as it was.
    QTest::mouseClick(button(dialog, APPLY), Qt::LeftButton);
    QTest::keyClick(dialog->result_list(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);
    dialog->close();
}

TEST_F(GameSettings, CancelAndTheCloseBoxLeaveTheLibraryFileAsItWas) {
    start_library();
    const std::string before = read_file(paths().LIBRARY_FILE);
    // Both ways out are tried with edits pending in three fields, each of which a Save would have
    // stored.
    for (const bool close_box : {false, true}) {
        SCOPED_TRACE(close_box ? "close box" : "Cancel");
        QPointer<GameSettingsModal> dialog = open_settings(1);
        ASSERT_TRUE(dialog);
        retype(dialog->cycles_entry(), "max");
        retype(dialog->mem_entry(), "64");
        QTest::mouseClick(dialog->ems_box(), Qt::LeftButton);
        if (close_box) {
            dialog->close();
        } else {
            QTest::mouseClick(button(dialog, "Cancel"), Qt::LeftButton);
        }
        EXPECT_FALSE(dialog && dialog->isVisible());
        EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);
        // The entry in memory is checked too: a change left there would reach the file with the
        // next save made elsewhere.
        EXPECT_EQ(entry_cycles(*library()[1]), "12000");
    }
}

TEST_F(GameSettings, ALaunchAfterSaveHandsTheNewValuesToTheEmulator) {
    const std::filesystem::path bin = dir / "bin";
    std::filesystem::create_directories(bin);
    const test::ScopedPath path_guard(bin.string());
    test::write_script(bin / "dosbox", "exit 0\n");
    const std::filesystem::path game = paths().GAMES_DIR / "doom";
    write_file(game / "DOOM.EXE", "MZ");
    Json doom = Json::parse(game_json("doom", "Doom", game.string()));
    doom["exe_path"] = "DOOM.EXE";
    start("[" + doom.dump() + "]");
    // The run's own configuration file lasts only as long as the run.
    std::string run_conf;
    // Takes the place of the real emulator call. The second configuration file on the command line
    // is the run's own, and it has to be read here, before the call returns and the file goes
    // away.
    platform.emulator = [&run_conf](const std::vector<std::string>& cmd) {
        int seen = 0;
        // The bound leaves room for the argument after the option, so an option at the very end is
        // not read past.
        for (size_t i = 0; i + 1 < cmd.size(); ++i) {
            if (cmd[i] == "-conf" && ++seen == 2) {
                run_conf = read_file(cmd[i + 1]);
            }
        }
        return run_process(cmd, ProcessIo::Capture);
    };

    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    retype(dialog->cycles_entry(), "12000");
    retype(dialog->mem_entry(), "32");
    QTest::mouseClick(dialog->xms_box(), Qt::LeftButton);
    QTest::mouseClick(dialog->ems_box(), Qt::LeftButton);
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);
    click_row(0);
    QTest::mouseClick(app->btn_launch, Qt::LeftButton);

    // The launch runs on a worker. Its finish is awaited before the captured text is read, because
    // the worker is what fills it in.
    ASSERT_TRUE(test::wait_until([&] { return platform.workers_finished() == 1; }));
    // Only the part before the sdl section is compared, which holds the four edited values and the
    // captures folder; what follows does not concern this dialog.
    EXPECT_EQ(run_conf.substr(0, run_conf.find("[sdl]")),
              "[dosbox]\nmemsize=32\ncaptures=" + (game / "captures").string() +
                  "\n[dos]\nxms=false\nems=false\n[cpu]\ncycles=12000\n");
}

// The game's own DOSBox settings show as a table whose rows are changed in
// place, added and removed; Save stores them with the DOSBox chosen for it.
TEST_F(GameSettings, DosboxSettingsTableAndEmulatorAreEditedAndSaved) {
    Json tuned = Json::parse(game_json("tuned", "Tuned", "/g/tuned"));
    // The table shows one row per setting in the order of the sections and their members: sbtype,
    // irq, then machine. There is no emulator field, which the box shows as the choice in
    // Preferences.
    tuned["dosbox_settings"] = {{"sblaster", {{"sbtype", "sb16"}, {"irq", "7"}}}, {"dosbox", {{"machine", "ega"}}}};
    start("[" + tuned.dump() + "]");
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    DosboxSettingsPanel* panel = dialog->dosbox_panel();
    QTableWidget* table = panel->table();
    ASSERT_EQ(table->rowCount(), 3);
    const auto row_text = [&](int row) {
        return table->item(row, 0)->text() + " " + table->item(row, 1)->text() + " " + table->item(row, 2)->text();
    };
    EXPECT_EQ(row_text(0), "sblaster sbtype sb16");
    EXPECT_EQ(row_text(2), "dosbox machine ega");
    EXPECT_EQ(panel->emulator_box()->currentText(), "As in Preferences");

    // Change: the value of the first row, typed over.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 2)).center());
    QTest::keyClick(table, Qt::Key_F2);
    // F2 opens an editor inside the cell, and that editor takes the focus. The keys that follow
    // are sent to the focused widget, so they would go to the table if sent too early.
    ASSERT_TRUE(test::wait_until([&] { return QApplication::focusWidget() != table; }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "sbpro1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Return in the table ends the edit, not the dialog";
    // Remove: the irq row.
    table->selectRow(1);
    QTest::mouseClick(panel->remove_button(), Qt::LeftButton);
    // Add: a new row, typed cell by cell; upper case is taken as DOSBox does.
    QTest::mouseClick(panel->add_button(), Qt::LeftButton);
    // A new row starts with its first cell being edited, and Tab moves on to the next. The section
    // is typed as Speaker but has to be stored as speaker.
    for (const char* text : {"Speaker", "tandy", "on"}) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    panel->emulator_box()->setCurrentIndex(panel->emulator_box()->findText("classic DOSBox"));
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);

    Json saved_tuned = saved()[0];
    // The emptied irq is gone while its section stays for sbtype, and the untouched machine
    // setting is written back.
    EXPECT_EQ(saved_tuned["dosbox_settings"],
              (Json{{"sblaster", {{"sbtype", "sbpro1"}}}, {"dosbox", {{"machine", "ega"}}}, {"speaker", {{"tandy", "on"}}}}));
    EXPECT_EQ(saved_tuned["emulator"], "classic");

    // Emptied and back to the preferences: both fields are gone.
    dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    // Removing the first row moves the others up, so the loop takes row 0 until none is left.
    while (dialog->dosbox_panel()->table()->rowCount() > 0) {
        dialog->dosbox_panel()->table()->selectRow(0);
        QTest::mouseClick(dialog->dosbox_panel()->remove_button(), Qt::LeftButton);
    }
    EXPECT_EQ(dialog->dosbox_panel()->emulator_box()->currentText(), "classic DOSBox");
    dialog->dosbox_panel()->emulator_box()->setCurrentIndex(0);
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);
    saved_tuned = saved()[0];
    // Neither an empty object nor an empty text may remain: the absence of a field is how the
    // library says that nothing is set.
    EXPECT_FALSE(saved_tuned.contains("dosbox_settings"));
    EXPECT_FALSE(saved_tuned.contains("emulator"));
}

// A library of an earlier version, without the newer fields, is written back
// byte for byte when a dialog saves nothing new.
TEST_F(GameSettings, AnOlderLibrarySavesByteForByte) {
    Json hexen = Json::parse(game_json("hexen", "Hexen", "/g/hexen"));
    // The four settings have to be there from the start, because Save stores them for an entry
    // that lacks them and the file would then differ.
    hexen["cycles"] = "12000";
    hexen["memsize"] = 32;
    hexen["xms"] = false;
    hexen["ems"] = true;
    // A field the program does not know has to pass through loading and saving untouched.
    hexen["unknown_later_field"] = {{"kept", 1}};
    // The starting text comes from the program's own writer, so a difference after Save can only
    // come from the content and not from the layout.
    const std::string older = serialize_library({make_entry(hexen)});
    start(older);
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), older);
}

TEST_F(GameSettings, ARenameAndAControllerMapSavedWhileTheDialogIsOpenSurviveItsSave) {
    start_library();
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);

    // The main window stays usable: the game is renamed meanwhile.
    edits().rename(library()[0]);
    auto* rename = app->root()->findChild<RenameModal*>();
    ASSERT_TRUE(rename != nullptr && test::wait_active(rename));
    test::type_text("Doom Ultimate");
    test::press_key(Qt::Key_Return);
    // A second change from outside the dialog, stored directly without a window of its own.
    edits().store_controller_map(library()[0], Json{{"btn_a", "key_lctrl"}});

    dialog->activateWindow();
    ASSERT_TRUE(test::wait_active(dialog));
    retype(dialog->cycles_entry(), "max");
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);

    // Save must put its own fields into the entry as it is now. Writing back a copy made when the
    // dialog opened would lose the new name and the controller map.
    const Json doom = saved()[0];
    EXPECT_EQ(doom["name"], "Doom Ultimate");
    EXPECT_EQ(doom["controller_map"], (Json{{"btn_a", "key_lctrl"}}));
    EXPECT_EQ(doom["cycles"], "max");
    EXPECT_EQ(rows(), (QStringList{"  Doom Ultimate", "  Hexen"}));
}

TEST_F(GameSettings, SaveForAGameRemovedMeanwhileWritesTheLibraryUnchanged) {
    start_library();
    QPointer<GameSettingsModal> dialog = open_settings(0);
    ASSERT_TRUE(dialog);
    // Answers the question the removal asks; the dialog for Doom stays open while its game leaves
    // the library.
    platform.answers = {ui::Answer::Yes};
    click_row(0);
    QTest::mouseClick(app->btn_remove, Qt::LeftButton);
    ASSERT_EQ(library().size(), 1u);
    const std::string before = read_file(paths().LIBRARY_FILE);
    // With the file gone, finding it again below proves that Save wrote it and did not just leave
    // the old one alone.
    std::filesystem::remove(paths().LIBRARY_FILE);

    dialog->activateWindow();
    ASSERT_TRUE(test::wait_active(dialog));
    retype(dialog->cycles_entry(), "max");
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);
    // Hexen has moved up to Doom's old position. A dialog that remembered its game by position
    // would have stored max cycles there.
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);
    EXPECT_EQ(entry_name(*library()[0]), "Hexen");
}

TEST_F(GameSettings, TheProgramsArgumentsShowAndAreStoredOrGoWhenEmptied) {
    Json game = Json::parse(game_json("quest", "Quest", "/g/quest"));
    game["exe_args"] = "-cdrom";
    start_library("," + game.dump());

    QPointer<GameSettingsModal> dialog = open_settings(2);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->args_entry()->text(), "-cdrom");
    // Outer blanks are trimmed, the one between the two arguments is kept.
    retype(dialog->args_entry(), "  /nosound -cdrom ");
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);
    EXPECT_EQ(saved()[2]["exe_args"], "/nosound -cdrom");

    dialog = open_settings(2);
    ASSERT_TRUE(dialog);
    // Emptied arguments remove the field, whereas emptied cycles are stored as an empty text.
    retype(dialog->args_entry(), " ");
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);
    EXPECT_FALSE(saved()[2].contains("exe_args")) << "no arguments are no field";
    EXPECT_FALSE(saved()[0].contains("exe_args"));
}

TEST_F(GameSettings, ADiscGameShowsAndStoresItsDiscExecutable) {
    Json disc = Json::parse(game_json("wc3", "Wing Commander III", "/g/wc3"));
    // A disc game is one with at least one image. Its disc executable may be empty and the entry
    // is still offered.
    disc["cd_isos"] = {"/g/wc3/disc1.iso"};
    disc["cd_mount"] = true;
    disc["cd_exe"] = "";
    Json no_images = Json::parse(game_json("noimg", "No Images", "/g/noimg"));
    // An empty image list does not make a disc game, even with the mount flag set and an
    // executable named.
    no_images["cd_isos"] = Json::array();
    no_images["cd_mount"] = true;
    no_images["cd_exe"] = "RUN.EXE";
    start_library("," + disc.dump() + "," + no_images.dump());

    // The list shows them by name: Doom, Hexen, No Images, Wing Commander III.
    for (const int row : {0, 2}) {
        QPointer<GameSettingsModal> dialog = open_settings(row);
        ASSERT_TRUE(dialog);
        // Without images the entry is not created at all, so code that uses it has to check for
        // null; its label has to be missing as well.
        EXPECT_EQ(dialog->disc_exe_entry(), nullptr);
        QStringList labels;
        for (const QLabel* l : dialog->findChildren<QLabel*>()) {
            labels << l->text();
        }
        EXPECT_FALSE(labels.contains("Disc EXE:"));
        dialog->close();
    }

    QPointer<GameSettingsModal> dialog = open_settings(3);
    ASSERT_TRUE(dialog);
    ASSERT_NE(dialog->disc_exe_entry(), nullptr);
    EXPECT_EQ(dialog->disc_exe_entry()->text(), "");
    retype(dialog->disc_exe_entry(), "  WC3.EXE ");
    QTest::mouseClick(button(dialog, "\U0001f4be  Save"), Qt::LeftButton);
    // The file keeps the order in which the entries were given, so the game in list row 3 is at
    // position 2 here. The executable of the entry without images has to survive the save although
    // no dialog shows it.
    EXPECT_EQ(saved()[2]["cd_exe"], "WC3.EXE");
    EXPECT_EQ(saved()[3]["cd_exe"], "RUN.EXE");
}

}  // namespace
}  // namespace tavrin
