/*
 * Sends keys to whichever widget has the keyboard focus and checks which command runs, which game
 * it acts on, where the focus goes and what the search box holds. SetUp() prepares the games, PATH
 * and the emulator's answer before it starts the window, since a launch needs the three of them.
 * Where a key may open something, outcome() puts what happened into one line of text and closes it
 * again, so the next key meets the main window alone. Focus is shared by the whole application, so
 * the order of presses within a test matters: each one begins where the last one left it.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "dialogs/controller_setup_modal.h"
#include "dialogs/exe_picker_modal.h"
#include "dialogs/rename_modal.h"
#include "settings/game_settings_modal.h"
#include "support/app_fixture.h"
#include "support/dialog_driver.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::open_dialog;
using test::wait_until;

// A main window over three games kept outside the games folder, each with
// two executables, and an emulator on PATH whose runs are only recorded.
class WindowKeys : public test::AppFixture {
protected:
    // Relies on `dir` from the base class, which is built before this class's own members.
    fs::path bin = dir / "bin";
    // Optional because PATH may change only once SetUp() has written the script. As a member of
    // this class it is destroyed, and PATH put back, before the base class's destructor runs.
    std::optional<test::ScopedPath> path_guard;
    // In alphabetical order, so that places here, library indexes and rows sorted by name agree:
    // row 1 is Heretic throughout.
    const std::vector<std::string> names = {"Doom", "Heretic", "Hexen"};

    void SetUp() override {
        test::write_script(bin / "dosbox", "exit 0\n");
        // PATH becomes this one folder, so an emulator installed on the machine cannot be found
        // instead.
        path_guard.emplace(bin.string());
        // Reports a run that started and ended normally with code 0, whatever the command, so a
        // launch leaves no failure to be told to the user.
        platform.emulator = [](const std::vector<std::string>&) {
            ProcessResult clean_exit;
            clean_exit.started = true;
            clean_exit.exited_normally = true;
            clean_exit.exit_code = 0;
            return clean_exit;
        };
        std::string json = "[";
        for (const std::string& name : names) {
            const fs::path folder = dir / "elsewhere" / name;
            const std::string exe = QString::fromStdString(name).toUpper().toStdString() + ".EXE";
            test::write_file(folder / exe, "MZ");
            // A second program in each folder gives the program picker and the set-up command
            // something besides the game itself.
            test::write_file(folder / "SETUP.EXE", "MZ");
            Json e = Json::parse(game_json(name, name, folder.string()));
            e["exe_path"] = exe;
            // The text begins as "[", so a length above 1 means that an entry is already there and
            // a comma is due.
            json += (json.size() > 1 ? "," : "") + e.dump();
        }
        start(json + "]");
    }

    // A key as the user presses it: to whatever has the keyboard focus.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The focus is looked up at the moment of the press, not remembered, so a key goes where
        // the one before it moved the focus.
        QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    }
    // Looks the focus up again for each letter. When "hex" is typed in the list, "h" goes to the
    // list and moves the focus, and "e" and "x" must then go to the search box.
    static void type(const QString& text) {
        for (const QChar c : text) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        }
    }
    static QWidget* focus() { return QApplication::focusWidget(); }

    QString selected_name() const {
        const Entry e = app->selected_entry();
        return e ? QString::fromStdString(entry_name(*e)) : QStringLiteral("(none)");
    }

    // The game whose folder the recorded emulator run mounts.
    std::string launched_game() const {
        // Only the last run is looked at. The folder may be part of a longer argument, so it is
        // searched for and not compared. For that reason no name in `names` should begin another:
        // "Doom" would also match a folder "Doom II".
        const std::vector<std::vector<std::string>> runs = platform.emulator_commands();
        if (runs.empty()) {
            return "(none)";
        }
        for (const std::string& name : names) {
            for (const std::string& arg : runs.back()) {
                if (arg.find((dir / "elsewhere" / name).string()) != std::string::npos) {
                    return name;
                }
            }
        }
        // An emulator did run, but with the folder of none of the three games.
        return "(another)";
    }

    // What the last key did, as the user sees it; closes what it opened.
    std::string outcome(int workers_before, size_t messages_before, size_t choosers_before) {
        // The three counts are taken by the caller before the key, so only what came after them is
        // reported. The parts are gathered in a fixed order, and a key with two effects gives
        // both, joined by a comma, which no expected text would match.
        std::vector<std::string> seen;
        if (platform.workers_started() > workers_before) {
            // The run is recorded on a worker, so its end is awaited before launched_game() reads
            // the commands. EXPECT is used because gtest's ASSERT macros return without a value
            // and cannot stand in a function that returns a string.
            EXPECT_TRUE(wait_until([&] { return platform.workers_finished() == platform.workers_started(); }));
            seen.push_back("launch " + launched_game());
        }
        for (size_t i = messages_before; i < platform.messages.size(); ++i) {
            seen.push_back("ask " + platform.messages[i].title.toStdString());
        }
        for (size_t i = choosers_before; i < platform.choosers.size(); ++i) {
            seen.push_back("choose " + platform.choosers[i].kind);
        }
        if (auto* d = open_dialog<RenameModal>(app->root())) {
            seen.push_back("rename " + d->name_entry()->text().toStdString());
        }
        if (auto* d = open_dialog<ExePickerModal>(app->root())) {
            // The first row's program, without the reason that may follow it.
            const QString first = d->list()->item(0)->text().section(QStringLiteral("   ("), 0, 0).trimmed();
            seen.push_back("pick from " + first.toStdString());
        }
        if (auto* d = open_dialog<GameSettingsModal>(app->root())) {
            seen.push_back(d->windowTitle().toStdString());
        }
        if (app->context_menu) {
            // Turns the menu's place on screen back into a point in the list and names the row
            // under it. This checks that a menu opened by key appears at the selected game, not
            // merely that it opened.
            const QPoint at = app->listbox->viewport()->mapFromGlobal(app->context_menu->pos());
            const QModelIndex row = app->listbox->indexAt(at);
            seen.push_back("menu at " + (row.isValid() ? row.data().toString().trimmed().toStdString() : "no row"));
            app->context_menu->close();
        }
        for (QWidget* w : app->root()->findChildren<QWidget*>()) {
            // The children include buttons and labels, so only those that are windows of their own
            // are closed.
            if (w->isWindow() && w->isVisible()) {
                w->close();
            }
        }
        test::delete_closed_windows();
        // Closing a dialog need not give the focus back at once. The next press() asks for the
        // focused widget, so the main window has to be active first.
        app->root()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(app->root()));
        std::string out;
        for (const std::string& s : seen) {
            out += (out.empty() ? "" : ", ") + s;
        }
        // An explicit word for no effect, so the tables can state it like any other outcome.
        return out.empty() ? "nothing" : out;
    }
};

TEST_F(WindowKeys, KeysReachTheWindowsCommandsOnTheSelectedGame) {
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        std::string on_selected_row;  // in the list, Heretic selected
        std::string from_search_box;  // Heretic still selected
        std::string on_no_row;        // in the list, nothing selected
    };
    // The columns show how far each key reaches. Return, Delete and the menu keys belong to the
    // list and need a row. F2, Ctrl+E and Ctrl+G work from the search box too, but need a game.
    // Ctrl+O and Ctrl+D add games and so need neither. "nothing" covers only what outcome() looks
    // at: Return in the box does move the focus.
    const Case cases[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, "launch Heretic", "nothing", "nothing"},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, "launch Heretic", "nothing", "nothing"},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "ask Remove Game", "nothing", "nothing"},
        {"F2", Qt::Key_F2, Qt::NoModifier, "rename Heretic", "rename Heretic", "nothing"},
        {"Ctrl+E", Qt::Key_E, Qt::ControlModifier, "pick from HERETIC.EXE", "pick from HERETIC.EXE", "nothing"},
        {"Ctrl+G", Qt::Key_G, Qt::ControlModifier, "Game Settings \u2014 Heretic", "Game Settings \u2014 Heretic",
         "nothing"},
        {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier, "menu at Heretic", "nothing", "nothing"},
        {"Menu", Qt::Key_Menu, Qt::NoModifier, "menu at Heretic", "nothing", "nothing"},
        {"Ctrl+O", Qt::Key_O, Qt::ControlModifier, "choose file", "choose file", "choose file"},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, "choose folder", "choose folder", "choose folder"},
    };
    enum class Where { SelectedRow, SearchBox, NoRow };
    for (const Case& c : cases) {
        for (const Where where : {Where::SelectedRow, Where::SearchBox, Where::NoRow}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(where)));
            // Heretic is selected first in each of the three places, so the search box case
            // differs only in focus and the last case only in having its selection cleared.
            click_row(1);
            ASSERT_EQ(selected_name(), "Heretic");
            if (where == Where::SearchBox) {
                app->search_box->setFocus();
            } else if (where == Where::NoRow) {
                app->listbox->clearSelection();
            }
            const int workers = platform.workers_started();
            const size_t messages = platform.messages.size();
            const size_t choosers = platform.choosers.size();
            // Set anew for each press, since Delete asks a question. A Yes would remove Heretic
            // and spoil the cases after it.
            platform.answers = {ui::Answer::No};
            press(c.key, c.modifiers);
            const std::string expected = where == Where::SelectedRow ? c.on_selected_row
                                         : where == Where::SearchBox ? c.from_search_box
                                                                     : c.on_no_row;
            EXPECT_EQ(outcome(workers, messages, choosers), expected);
            EXPECT_EQ(rows().size(), 3);  // the Remove question was answered No
            // A game launched has ended before the next key.
            platform.wait_for_workers();
            test::run_posted_work();
        }
    }
}

// Desktops that give text boxes keys of their own (Ctrl+E for the end of the
// line, Ctrl+D to delete) do not take the window's keys away in the search
// box: the box asks first, and leaves them to the window.
TEST_F(WindowKeys, TheSearchBoxLeavesTheWindowsKeysToTheWindowAndKeepsItsOwn) {
    struct Case {
        QKeyCombination keys;
        // Whether the box claims the key for its own editing instead of leaving it to the window's
        // shortcuts.
        bool box_keeps;
    };
    // Delete is on the box's side although it removes a game in the list: while the user edits a
    // query it must delete text.
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_E, false}, {Qt::CTRL | Qt::Key_D, false}, {Qt::CTRL | Qt::Key_O, false},
        {Qt::CTRL | Qt::Key_F, false}, {Qt::CTRL | Qt::Key_G, false}, {QKeyCombination(Qt::Key_F2), false},
        {Qt::CTRL | Qt::Key_U, false},
        {Qt::CTRL | Qt::Key_A, true},  {Qt::CTRL | Qt::Key_V, true},  {QKeyCombination(Qt::Key_Delete), true},
    };
    for (const Case& c : cases) {
        // Qt sends this event to the focused widget before it tries the shortcuts; a widget that
        // accepts it gets the key as ordinary input. Sent directly like this, it shows the box's
        // answer without running any command.
        QKeyEvent override(QEvent::ShortcutOverride, c.keys.key(), c.keys.keyboardModifiers());
        QApplication::sendEvent(app->search_box, &override);
        EXPECT_EQ(override.isAccepted(), c.box_keeps) << QKeySequence(c.keys).toString().toStdString();
    }
}

TEST_F(WindowKeys, TypingAFewLettersThenDownAndReturnLaunchesTheGameFound) {
    ASSERT_EQ(focus(), app->listbox);  // where the window starts
    type("hex");
    EXPECT_EQ(focus(), app->search_box);
    EXPECT_EQ(app->search_box->text(), "hex");
    ASSERT_EQ(rows(), QStringList{"  Hexen"});
    // Down leaves the box for the list, where the one match is selected, so Return then launches
    // it. In the box itself Return would only move to the list.
    press(Qt::Key_Down);
    EXPECT_EQ(focus(), app->listbox);
    EXPECT_EQ(selected_name(), "Hexen");
    press(Qt::Key_Return);
    // Exactly one finished worker: the letters and Down must not have launched anything on the
    // way.
    ASSERT_TRUE(wait_until([&] { return platform.workers_finished() == 1; }));
    EXPECT_EQ(launched_game(), "Hexen");
}

TEST_F(WindowKeys, SearchBoxAndListHandTheFocusToEachOther) {
    // Ctrl+F, and / in the list, take the focus to the box with its text
    // selected, ready for a new query.
    type("he");
    app->listbox->setFocus();
    press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(focus(), app->search_box);
    EXPECT_EQ(app->search_box->selectedText(), "he");
    app->listbox->setFocus();
    press(Qt::Key_Slash);
    EXPECT_EQ(focus(), app->search_box);
    // The slash itself must not be typed: the text is still "he", and being selected it gives way
    // to the next letter.
    EXPECT_EQ(app->search_box->text(), "he");
    EXPECT_EQ(app->search_box->selectedText(), "he");

    // Down and Return go to the first row; Up from it comes back.
    for (const Qt::Key into_list : {Qt::Key_Down, Qt::Key_Return}) {
        app->search_box->setFocus();
        press(into_list);
        EXPECT_EQ(focus(), app->listbox);
        // "he" leaves Heretic and Hexen, so the first row is Heretic.
        EXPECT_EQ(selected_name(), "Heretic");
        press(Qt::Key_Down);
        EXPECT_EQ(selected_name(), "Hexen");
        press(Qt::Key_Up);
        EXPECT_EQ(focus(), app->listbox);
        // The Up before this one only went from row 1 to row 0 and stayed in the list. Only an Up
        // pressed on the first row leaves for the box.
        press(Qt::Key_Up);
        EXPECT_EQ(focus(), app->search_box);
        EXPECT_EQ(app->search_box->text(), "he");
    }

    // Escape in the list clears the filter and goes back to the box.
    press(Qt::Key_Down);
    // The loop ended in the box, so the Down just before is what makes this an Escape pressed in
    // the list.
    press(Qt::Key_Escape);
    EXPECT_EQ(focus(), app->search_box);
    EXPECT_EQ(app->search_box->text(), "");
    EXPECT_EQ(app->search_box->placeholderText(), "Search games...");
    EXPECT_EQ(rows().size(), 3);

    // With nothing to select, Down keeps the focus in the box.
    type("quake");
    // The list must be empty for the next step to mean anything: with a match, Down would move the
    // focus there.
    ASSERT_TRUE(rows().isEmpty());
    press(Qt::Key_Down);
    EXPECT_EQ(focus(), app->search_box);
}

TEST_F(WindowKeys, TabGoesFromTheSearchBoxToTheListThenTheButtonsLeftToRight) {
    app->search_box->setFocus();
    press(Qt::Key_Tab);
    EXPECT_EQ(focus(), app->listbox);
    // The first row is selected from the start: the keys work at once.
    EXPECT_EQ(selected_name(), "Doom");
    // The order of this list is the order on screen; each Tab must move on by exactly one button.
    for (QPushButton* b : {app->btn_launch, app->btn_add_zip, app->btn_add_cd, app->btn_controller, app->btn_remove}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focus(), b) << b->text().toStdString();
    }
    // A button that has the focus takes Return, as a click.
    press(Qt::Key_Return);
    // The last Tab stopped on Remove. Return must therefore ask about removing and not launch the
    // selected game, as it would in the list.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Remove Game");
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus(), app->btn_controller);
    press(Qt::Key_Return);
    // Doom is still selected, so the Controller button opens its dialog and not the request to
    // select a game first.
    EXPECT_NE(open_dialog<ControllerSetupModal>(app->root()), nullptr);
}

TEST_F(WindowKeys, AKeyTypedInTheListLandsInTheSearchBox) {
    struct Case {
        const char* before;  // typed in the box first; Escape when empty
        QString typed;       // in the list
        QString query;
        QStringList expected;
    };
    // "x" is added to "he" and does not replace it. "D" keeps its case in the box but matches
    // without regard to it. A lone space is kept as text, yet the filter ignores outer spaces, so
    // the three games stay.
    const Case cases[] = {
        {"he", "x", "hex", {"  Hexen"}},
        {"", "D", "D", {"  Doom"}},
        {"", " ", " ", {"  Doom", "  Heretic", "  Hexen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        app->search_box->setFocus();
        // Clears what the case before left in the box. For the cases with nothing typed first,
        // this is the whole preparation.
        press(Qt::Key_Escape);
        type(c.before);
        app->listbox->setFocus();
        type(c.typed);
        EXPECT_EQ(focus(), app->search_box);
        EXPECT_EQ(app->search_box->text(), c.query);
        EXPECT_EQ(rows(), c.expected);
    }
}

TEST_F(WindowKeys, DeleteAsksAsRemoveDoesAndNoKeepsTheGame) {
    click_row(1);
    platform.answers = {ui::Answer::No};
    press(Qt::Key_Delete);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "yes_no");
    // The same question the Remove button asks, with the game named and the promise about its
    // folder, which the end of the test checks.
    EXPECT_EQ(platform.messages[0].text, "Remove 'Heretic' from your library?\nThe game folder will not be deleted.");
    EXPECT_EQ(rows().size(), 3);

    click_row(1);
    platform.answers = {ui::Answer::Yes};
    press(Qt::Key_Delete);
    EXPECT_EQ(rows(), (QStringList{"  Doom", "  Hexen"}));
    // Only the entry goes; the folder on disk stays, as the message said.
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / "Heretic"));
}

TEST_F(WindowKeys, ButtonsAndMenuEntriesShowTheirKeysAndTheHintStays) {
    // The Controller button is not listed, having no key to show.
    const std::pair<QPushButton*, QString> tips[] = {
        {app->btn_launch, "Launch the selected game (Return)"},
        {app->btn_add_zip, "Add a game from an archive (Ctrl+O)"},
        {app->btn_add_cd, "Add a CD game from a folder of disc images (Ctrl+D)"},
        {app->btn_remove, "Remove the selected game (Del)"},
    };
    for (const auto& [b, tip] : tips) {
        EXPECT_EQ(b->toolTip(), tip);
    }
    EXPECT_EQ(app->hint_label->text(), "Double-click to launch  \u00b7  Right-click to change EXE or remove");

    click_row(0);
    press(Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(app->context_menu);
    QStringList shown;
    for (QAction* a : app->context_menu->actions()) {
        if (!a->isSeparator()) {
            // Qt can leave shortcuts out of context menus, so having the key set on the action is
            // not enough for the user to see it.
            EXPECT_TRUE(a->isShortcutVisibleInContextMenu());
            shown << a->text() + " " + a->shortcut().toString(QKeySequence::NativeText);
        }
    }
    // Separators are skipped above, so the seven entries follow one another directly, each with
    // its text and then its key.
    EXPECT_EQ(shown, (QStringList{"\u270f  Rename F2", "\u2699  Game Settings Ctrl+G", "\U0001f504  Change EXE Ctrl+E",
                                  "\U0001f6e0  Run Set-up Ctrl+U", "\U0001f4c2  Open Game Folder Ctrl+L",
                                  "\U0001f5d1  Remove Del", "\U0001f527  Preferences Ctrl+,"}));
    app->context_menu->close();
}

}  // namespace
}  // namespace tavrin
