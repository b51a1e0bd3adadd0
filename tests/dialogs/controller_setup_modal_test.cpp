/*
 * Drives the controller dialog through a running app fixture, with mouse clicks and key presses in
 * place of the user's. A typical test opens the dialog from a library row, clicks Assign, scripts
 * what the next poll sees, runs the pending timer by hand and picks a key in the chooser that
 * opens. Timers and polls come from the fixture's platform object, so a poll has to be queued
 * before the timer that consumes it is run. Results are read in up to three places: the labels on
 * screen, the dialog's own mapping, and the library file or the library in memory. The mapping
 * changes at once, while the library changes only on Save.
 */
#include "dialogs/controller_setup_modal.h"

#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <initializer_list>
#include <string_view>

#include "controller/controller_setup.h"
#include "controller/controller_tables.h"
#include "dialogs/rename_modal.h"
#include "support/app_fixture.h"
#include "support/controller_polls.h"
#include "support/dialog_driver.h"

namespace tavrin {
namespace {

using test::AppFixture;
using test::button;
using test::poll_pressing;
using test::read_file;

// The dialog's label colours: muted for "(none)" and for the hint lines, the text colour for a row
// that has a key.
const QColor MUTED_COLOUR("#999999");
const QColor TEXT_COLOUR("#1a1a1a");

// Starts the app with two games, so that row 0 is a game with a stored map and row 1 one without.
// The tests pick the row by which start they need. The helpers that return a dialog give null on
// failure, and the caller has to assert on that before using it.
class ControllerSetup : public AppFixture {
protected:
    // Doom has a map of its own, Hexen none.
    void SetUp() override {
        // The map is added to the parsed JSON because game_json only gives the common fields.
        // btn_b gets a text that is in no row of the key chooser, which the tests for unknown keys
        // rely on.
        Json doom = Json::parse(game_json("doom", "Doom", "/x"));
        doom["controller_map"] = Json{{"btn_a", "key_lctrl"}, {"btn_b", "key_not_a_key"}};
        start("[" + doom.dump() + "," + game_json("hexen", "Hexen", "/y") + "]");
    }

    // Selects the row's game and clicks Controller, as the user does.
    ControllerSetupModal* open_for_row(int row) {
        // The row must be selected before the button is clicked, since the button acts on the
        // selected game. A closed dialog can remain a child of the root until its deferred
        // deletion runs, so the last child found is taken as the one just opened. Null means that
        // none opened or that it did not become active.
        click_row(row);
        QTest::mouseClick(app->btn_controller, Qt::LeftButton);
        const QList<ControllerSetupModal*> open = app->root()->findChildren<ControllerSetupModal*>();
        return open.isEmpty() || !test::wait_active(open.back()) ? nullptr : open.back();
    }

    // An ASSERT ends only the function it stands in. With a null button this helper returns
    // without clicking and the failure is recorded, but the calling test goes on.
    static void click(QPushButton* b) {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void assign(ControllerSetupModal* dialog, std::string_view input) { click(dialog->assign_button(input)); }

    // Runs the pending timer after checking the delay it was started with.
    void run_timer(int expected_delay_ms) {
        // The queue is checked first because front() on an empty one is undefined. A wrong delay
        // is only an EXPECT, so the timer still runs and the test can go on to show what else
        // differs.
        ASSERT_FALSE(platform.timers.empty());
        EXPECT_EQ(platform.timers.front().delay_ms, expected_delay_ms);
        platform.run_next_timer();
    }

    // With no chooser open this returns null straight away, without waiting for activation, so it
    // also serves to check that none has opened.
    static KeyChooserModal* chooser(ControllerSetupModal* dialog) {
        const QList<KeyChooserModal*> open = dialog->findChildren<KeyChooserModal*>();
        return open.isEmpty() || !test::wait_active(open.back()) ? nullptr : open.back();
    }

    // Listens on `input`'s row, sees `pressed` at the first poll, and
    // returns the key chooser that opens.
    KeyChooserModal* assign_by_press(ControllerSetupModal* dialog, std::string_view input,
                                     std::initializer_list<std::string_view> pressed) {
        // The order matters: Assign starts the 100 ms timer, and the poll result has to be in the
        // queue before that timer runs and takes it. The pressed inputs need not include the row's
        // own.
        assign(dialog, input);
        platform.polls.push_back(poll_pressing(pressed));
        run_timer(100);
        return chooser(dialog);
    }

    // Selects `key`'s row in the chooser and clicks OK.
    static void choose(KeyChooserModal* chooser, std::string_view key) {
        // The result of key_choice_row is dereferenced unchecked, so `key` must be one of the
        // chooser's keys. Setting the current row also selects it, which OK needs.
        chooser->list()->setCurrentRow(static_cast<int>(*key_choice_row(key)));
        click(button(chooser, "OK"));
    }

    // Reads what the rows show rather than the mapping, so that the two can be checked against
    // each other.
    static std::vector<std::string> row_texts(const ControllerSetupModal* dialog) {
        std::vector<std::string> out;
        for (const ControllerInput& input : CTRL_INPUTS) {
            out.push_back(dialog->value_label(input.key)->text().toStdString());
        }
        return out;
    }

    // WindowText is the palette role a QLabel paints its text with.
    static QColor colour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

    // Parses the library file anew on each call, so it proves what was written to disk and not
    // just what the app holds in memory.
    Json stored_map(const std::string& id) const {
        for (const Json& e : Json::parse(read_file(paths().LIBRARY_FILE))) {
            if (e["id"] == id) {
                return e.value("controller_map", Json());
            }
        }
        // An unknown id gives JSON null, the same as a game without a map.
        return nullptr;
    }
};

TEST_F(ControllerSetup, WithGamesButNoSelectionNothingOpens) {
    // The first row is selected from the start; a Ctrl+click takes it away.
    QListView* list = app->listbox;
    // With Ctrl held, a click on a selected row toggles it off, where a plain click would keep it
    // selected.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualRect(list->model()->index(0, 0)).center());
    // Guards the premise: with a row still selected, the click below would open the dialog and the
    // test would check something else.
    ASSERT_FALSE(app->selected_entry());
    QTest::mouseClick(app->btn_controller, Qt::LeftButton);
    ASSERT_EQ(platform.messages.size(), 1U);
    EXPECT_EQ(platform.messages[0].title, "Select a Game");
    EXPECT_TRUE(app->root()->findChildren<ControllerSetupModal*>().isEmpty());
}

TEST_F(ControllerSetup, OpensWithTheWindowTheTableAndTheButtons) {
    ControllerSetupModal* dialog = open_for_row(1);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Controller \u2014 Hexen");
    EXPECT_EQ(dialog->size(), QSize(560, 580));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->status_label()->text(),
              "Click Assign next to any input, then press a button on your controller.");
    for (const char* label : {"FPS", "Platformer", "Custom", "\u2713  Save", "Clear All", "Cancel"}) {
        EXPECT_NE(button(dialog, label), nullptr) << label;
    }
    QStringList texts;
    for (const QLabel* l : dialog->findChildren<QLabel*>()) {
        texts << l->text();
    }
    EXPECT_TRUE(texts.contains("Preset:"));
    EXPECT_TRUE(texts.contains("Controller Input"));
    EXPECT_TRUE(texts.contains("DOSBox Key"));

    // 22 rows in table order, every one "(none)" in MUTED, on alternating
    // backgrounds, each with its own Assign button.
    for (size_t i = 0; i < CTRL_INPUTS.size(); ++i) {
        // Labels are looked up by input key while the background is checked by index, so a row
        // standing in the wrong place shows up as a wrong colour whenever it has moved by an odd
        // number of places.
        const QLabel* value = dialog->value_label(CTRL_INPUTS[i].key);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->text(), "(none)");
        EXPECT_EQ(colour(value), MUTED_COLOUR);
        const QWidget* row = value->parentWidget();
        EXPECT_EQ(row->palette().color(QPalette::Window), QColor(i % 2 == 0 ? "#ffffff" : "#f7f7f7")) << i;
        EXPECT_TRUE(texts.contains(QString::fromUtf8(CTRL_INPUTS[i].label.data(), CTRL_INPUTS[i].label.size())));
        EXPECT_EQ(dialog->assign_button(CTRL_INPUTS[i].key)->text(), "Assign");
    }
    // Six buttons are the ones named above, and 22 are the Assign buttons. Any further button in
    // the dialog breaks the sum.
    EXPECT_EQ(dialog->findChildren<QPushButton*>(QString(), Qt::FindChildrenRecursively).size(), 6 + 22);

    // The rows are taller than the table: it scrolls to the last one.
    QScrollBar* bar = dialog->table()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const QWidget* last = dialog->value_label("rs_right")->parentWidget();
    // The row's position is relative to its parent, so it is mapped to the viewport's coordinates
    // before the two rectangles are compared.
    const QRect last_in_view(last->mapTo(dialog->table()->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(dialog->table()->viewport()->rect().contains(last_in_view));
}

// btn_b's text has no row in the key chooser, yet the dialog shows it as it stands instead of
// dropping it or showing "(none)".
TEST_F(ControllerSetup, AStoredMapShowsAsStoredUnknownTextsIncluded) {
    ControllerSetupModal* dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->value_label("btn_a")->text(), "key_lctrl");
    EXPECT_EQ(colour(dialog->value_label("btn_a")), TEXT_COLOUR);
    EXPECT_EQ(dialog->value_label("btn_b")->text(), "key_not_a_key");
    EXPECT_EQ(dialog->value_label("btn_x")->text(), "(none)");
}

TEST_F(ControllerSetup, PresetsAndClearAllFillTheRowsAndSayWhatTheyDid) {
    ControllerSetupModal* dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char* button;
        int filled;
        const char* status;
    };
    // The cases run in turn on one dialog, so each starts from what the last one left. Platformer
    // after FPS shows that a preset replaces the map: merged into the 16 FPS entries, it could not
    // end at 12. FPS comes a second time so that Clear All has something to clear.
    const Case cases[] = {
        {"FPS", 16, "Applied FPS preset."},        {"Platformer", 12, "Applied Platformer preset."},
        {"Custom", 0, "Applied Custom preset."},   {"FPS", 16, "Applied FPS preset."},
        {"Clear All", 0, "All mappings cleared."},
    };
    for (const Case& c : cases) {
        click(button(dialog, c.button));
        EXPECT_EQ(dialog->status_label()->text(), c.status) << c.button;
        const std::vector<std::string> texts = row_texts(dialog);
        // For FPS this is 22 - 16 = 6 rows with "(none)", the six listed further down. The
        // mapping's size must agree, so a preset adds no entries for the rows it leaves empty.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "(none)"), 22 - c.filled) << c.button;
        EXPECT_EQ(dialog->mapping().size(), static_cast<size_t>(c.filled)) << c.button;
    }

    click(button(dialog, "FPS"));
    // The preset's own order, and the rows it leaves out.
    EXPECT_EQ(dialog->mapping().begin().key(), "ls_up");
    // The dumped texts are equal only if the entries also stand in the same order. The map keeps
    // insertion order: "ls_up" comes first although "btn_a" would sort before it.
    EXPECT_EQ(dialog->mapping().dump(), preset_map("FPS").dump());
    for (const char* none : {"btn_start", "btn_select", "rs_up", "rs_down", "rs_left", "rs_right"}) {
        EXPECT_EQ(dialog->value_label(none)->text(), "(none)") << none;
        EXPECT_EQ(colour(dialog->value_label(none)), MUTED_COLOUR) << none;
    }
    EXPECT_EQ(dialog->value_label("btn_a")->text(), "key_lctrl");
    EXPECT_EQ(colour(dialog->value_label("btn_a")), TEXT_COLOUR);
    // Nothing of this is stored before Save.
    EXPECT_EQ(stored_map("doom"), (Json{{"btn_a", "key_lctrl"}, {"btn_b", "key_not_a_key"}}));
}

TEST_F(ControllerSetup, APressIsNamedButTheKeyGoesToTheRowWhoseAssignWasClicked) {
    ControllerSetupModal* dialog = open_for_row(1);
    ASSERT_NE(dialog, nullptr);
    assign(dialog, "btn_a");
    EXPECT_EQ(dialog->status_label()->text(), "Press a button for 'Button A'...");
    ASSERT_EQ(platform.timers.size(), 1U);

    // A second Assign while listening is ignored.
    assign(dialog, "btn_y");
    EXPECT_EQ(dialog->status_label()->text(), "Press a button for 'Button A'...");
    // Still one timer: the second click started no poll of its own beside the first.
    EXPECT_EQ(platform.timers.size(), 1U);

    // Nothing pressed yet: the poll comes again 50 ms later, and again.
    platform.polls = {poll_pressing({}), poll_pressing({}), poll_pressing({"btn_dp_up"})};
    run_timer(100);
    run_timer(50);
    // Two polls with a controller present but nothing pressed must not open a chooser.
    EXPECT_EQ(chooser(dialog), nullptr);
    run_timer(50);
    EXPECT_EQ(platform.polls_made, 3);
    // Once a press is detected no further poll is scheduled, so listening ends when the chooser
    // opens.
    EXPECT_TRUE(platform.timers.empty());
    EXPECT_EQ(dialog->status_label()->text(), "Detected: D-Pad Up. Choose the DOSBox key.");

    KeyChooserModal* keys = chooser(dialog);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->windowTitle(), "Choose DOSBox Key");
    EXPECT_EQ(keys->size(), QSize(300, 400));
    EXPECT_EQ(keys->minimumSize(), keys->maximumSize());
    QStringList chooser_texts;
    for (const QLabel* l : keys->findChildren<QLabel*>()) {
        chooser_texts << l->text();
    }
    EXPECT_TRUE(chooser_texts.contains("Assign D-Pad Up to:"));
    // Sixty keys and the "(none)" row, which comes last at index 60. The item texts carry two
    // leading spaces that are not part of the key, as the mapping below shows.
    ASSERT_EQ(keys->list()->count(), 61);
    EXPECT_EQ(keys->list()->item(0)->text(), "  key_up");
    EXPECT_EQ(keys->list()->item(60)->text(), "  (none)");

    choose(keys, "key_space");
    EXPECT_FALSE(keys->isVisible());
    // The row that was listening gets the key. The pressed input, btn_dp_up, gets no entry and is
    // only named in the status text.
    EXPECT_EQ(dialog->mapping(), (Json{{"btn_a", "key_space"}}));
    EXPECT_EQ(dialog->value_label("btn_a")->text(), "key_space");
    EXPECT_EQ(colour(dialog->value_label("btn_a")), TEXT_COLOUR);
    EXPECT_EQ(dialog->value_label("btn_dp_up")->text(), "(none)");
    EXPECT_EQ(dialog->status_label()->text(), "Assigned D-Pad Up \u2192 key_space");
}

TEST_F(ControllerSetup, TheFirstPressedInputInPollOrderIsTheDetectedOne) {
    ControllerSetupModal* dialog = open_for_row(1);
    ASSERT_NE(dialog, nullptr);
    // The left trigger's row comes first in the table, but the D-pad comes
    // first in a poll.
    KeyChooserModal* keys = assign_by_press(dialog, "ls_up", {"btn_lt", "btn_dp_up"});
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(dialog->status_label()->text(), "Detected: D-Pad Up. Choose the DOSBox key.");
}

TEST_F(ControllerSetup, WithoutAControllerListeningEndsAtTheFirstPoll) {
    ControllerSetupModal* dialog = open_for_row(1);
    ASSERT_NE(dialog, nullptr);
    // The second attempt shows that listening has really ended. Assign is ignored while the dialog
    // listens, so a state left over from the first attempt would start no timer and run_timer
    // would fail on the empty queue.
    for (int attempt = 0; attempt < 2; ++attempt) {
        assign(dialog, "btn_b");
        // An empty optional means that no controller was found, unlike poll_pressing({}), which is
        // a controller with nothing pressed and keeps the listening going.
        platform.polls.push_back(std::nullopt);
        run_timer(100);
        EXPECT_EQ(dialog->status_label()->text(), "Controller not detected.");
        EXPECT_TRUE(platform.timers.empty());
        EXPECT_TRUE(dialog->findChildren<KeyChooserModal*>().isEmpty());
    }
    EXPECT_EQ(dialog->mapping(), Json::object());
    // The failure is told in the status line only, with no message box.
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(ControllerSetup, TheChooserOpensOnTheCurrentKeyInView) {
    ControllerSetupModal* dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char* input;
        std::optional<int> selected;
    };
    const Case cases[] = {
        {"btn_a", 4},             // key_lctrl
        {"btn_x", 60},            // no key: the last row, "(none)"
        {"btn_b", std::nullopt},  // key_not_a_key is in no row
    };
    for (const Case& c : cases) {
        // The same button is pressed for each row, so the selection can only come from the key the
        // row has now and not from the input that was detected.
        KeyChooserModal* keys = assign_by_press(dialog, c.input, {"btn_start"});
        ASSERT_NE(keys, nullptr) << c.input;
        QListWidget* list = keys->list();
        const QList<QListWidgetItem*> selected = list->selectedItems();
        if (c.selected) {
            ASSERT_EQ(selected.size(), 1) << c.input;
            EXPECT_EQ(list->row(selected[0]), *c.selected) << c.input;
            // Being selected is not enough: row 60 of a list in a 400 pixel high window is visible
            // only if the list was scrolled to it.
            EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(selected[0]))) << c.input;
        } else {
            EXPECT_TRUE(selected.isEmpty()) << c.input;
            // OK without a selected row changes nothing and keeps the
            // chooser open.
            click(button(keys, "OK"));
            EXPECT_TRUE(keys->isVisible());
            EXPECT_EQ(dialog->value_label(c.input)->text(), "key_not_a_key");
        }
        keys->close();
        // Closing without OK leaves the mapping as it was. The closed chooser is deleted here so
        // that the next pass does not meet it among the dialog's children.
        test::delete_closed_windows();
    }
}

TEST_F(ControllerSetup, ReturnAndDoubleClickConfirmAndNoneIsStoredAsNone) {
    ControllerSetupModal* dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    KeyChooserModal* keys = assign_by_press(dialog, "btn_x", {"btn_x"});
    ASSERT_NE(keys, nullptr);
    // btn_x has no key, so the chooser opens on row 60 and Up moves to row 59.
    test::press_key(Qt::Key_Up);  // from "(none)" to key_minus
    test::press_key(Qt::Key_Return);
    EXPECT_FALSE(keys->isVisible());
    EXPECT_EQ(dialog->value_label("btn_x")->text(), "key_minus");

    keys = assign_by_press(dialog, "btn_a", {"btn_a"});
    ASSERT_NE(keys, nullptr);
    test::double_click_row(keys->list(), 60, Qt::LeftButton);
    EXPECT_FALSE(keys->isVisible());
    EXPECT_EQ(dialog->value_label("btn_a")->text(), "(none)");
    EXPECT_EQ(colour(dialog->value_label("btn_a")), MUTED_COLOUR);
    // Choosing "(none)" keeps an entry with that text instead of erasing it, unlike Clear All,
    // which leaves the mapping empty. btn_a also keeps its place, and the new btn_x stands after
    // the two stored entries.
    EXPECT_EQ(dialog->mapping(), (Json{{"btn_a", "(none)"}, {"btn_b", "key_not_a_key"}, {"btn_x", "key_minus"}}));
}

TEST_F(ControllerSetup, ANewInputGoesToTheEndAChangedOneKeepsItsPlace) {
    ControllerSetupModal* dialog = open_for_row(1);
    ASSERT_NE(dialog, nullptr);
    click(button(dialog, "FPS"));
    // FPS has no key for btn_start but has one for btn_a, so these two lines cover an added entry
    // and a changed one.
    choose(assign_by_press(dialog, "btn_start", {"btn_start"}), "key_enter");
    choose(assign_by_press(dialog, "btn_a", {"btn_a"}), "key_space");
    click(button(dialog, "\u2713  Save"));

    const Json stored = stored_map("hexen");
    std::vector<std::string> order;
    for (const auto& [input, key] : stored.items()) {
        order.push_back(input);
    }
    // The 16 FPS entries take indices 0 to 15. btn_a stays at index 4 with its new key, and
    // btn_start is appended at index 16.
    ASSERT_EQ(order.size(), 17U);
    EXPECT_EQ(order[4], "btn_a");
    EXPECT_EQ(stored["btn_a"], "key_space");
    EXPECT_EQ(order[16], "btn_start");
    EXPECT_EQ(stored["btn_start"], "key_enter");
}

TEST_F(ControllerSetup, SaveStoresAtOnceAndClosesAfter600Ms) {
    QPointer<ControllerSetupModal> dialog = open_for_row(1);
    ASSERT_TRUE(dialog);
    click(button(dialog, "Platformer"));
    click(button(dialog, "\u2713  Save"));
    EXPECT_EQ(dialog->status_label()->text(), "Saved!");
    EXPECT_EQ(stored_map("hexen"), preset_map("Platformer"));
    // Save has to update the library in memory as well as the file, and both happen before the
    // close timer runs.
    EXPECT_EQ(library()[1]->at("controller_map"), preset_map("Platformer"));
    EXPECT_TRUE(dialog->isVisible());

    // Still usable while it closes, but nothing more is stored.
    click(button(dialog, "FPS"));
    EXPECT_EQ(dialog->status_label()->text(), "Applied FPS preset.");
    click(button(dialog, "\u2713  Save"));
    assign(dialog, "btn_a");
    // The one timer is the close timer of the first Save. A second Save that took effect would
    // have added another, and so would an Assign that started to listen.
    ASSERT_EQ(platform.timers.size(), 1U);
    run_timer(600);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored_map("hexen"), preset_map("Platformer"));
}

TEST_F(ControllerSetup, CancelWithinTheCloseDelayClosesAndTheTimerThenDoesNothing) {
    QPointer<ControllerSetupModal> dialog = open_for_row(1);
    ASSERT_TRUE(dialog);
    click(button(dialog, "FPS"));
    click(button(dialog, "\u2713  Save"));
    click(button(dialog, "Cancel"));
    EXPECT_FALSE(dialog->isVisible());
    // The dialog has to be really deleted before the timer runs, because the point is that the
    // timer's callback copes with a dialog that no longer exists.
    test::delete_closed_windows();
    EXPECT_FALSE(dialog);
    run_timer(600);
    // Cancel after Save does not take the saved map back.
    EXPECT_EQ(stored_map("hexen"), preset_map("FPS"));
}

TEST_F(ControllerSetup, CancelAndTheCloseBoxStoreNothing) {
    // The whole file is compared as text, so any change to it counts, not just one to the map.
    const std::string before = read_file(paths().LIBRARY_FILE);
    ControllerSetupModal* dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    click(button(dialog, "Clear All"));
    click(button(dialog, "Cancel"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);

    // Reopened, it shows the map as stored.
    dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->value_label("btn_a")->text(), "key_lctrl");

    // The close box also takes an open chooser with it, and a poll still
    // pending finds nothing to do.
    QPointer<KeyChooserModal> keys = assign_by_press(dialog, "btn_a", {"btn_a"});
    ASSERT_TRUE(keys);
    // Assign works again while a chooser is open, which leaves an open chooser and a pending poll
    // at the moment the dialog closes.
    assign(dialog, "btn_b");
    dialog->close();
    EXPECT_FALSE(keys->isVisible());
    platform.polls.push_back(poll_pressing({"btn_b"}));
    run_timer(100);
    // Only the poll that opened the chooser was made. The timer ran after the close, but the poll
    // queued for it was not taken.
    EXPECT_EQ(platform.polls_made, 1);
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);
}

TEST_F(ControllerSetup, APressOnARealPadOpensTheKeyChooser) {
    // No poll is scripted in this test, so the platform reads this SDL gamepad. It is created
    // before the dialog opens, so it is already there at the first poll.
    test::VirtualGamepad gamepad;
    ASSERT_TRUE(gamepad.ready);
    ControllerSetupModal* dialog = open_for_row(1);
    ASSERT_NE(dialog, nullptr);
    assign(dialog, "btn_a");
    // Nothing pressed yet: listening goes on.
    run_timer(100);
    EXPECT_EQ(dialog->status_label()->text(), "Press a button for 'Button A'...");
    // Set between two polls. SDL takes the new button state over at its next joystick update, so
    // the following poll sees it.
    SDL_JoystickSetVirtualButton(gamepad.stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    run_timer(50);
    EXPECT_EQ(dialog->status_label()->text(), "Detected: D-Pad Up. Choose the DOSBox key.");
    KeyChooserModal* keys = chooser(dialog);
    ASSERT_NE(keys, nullptr);
    choose(keys, "key_w");
    EXPECT_EQ(dialog->value_label("btn_a")->text(), "key_w");
    EXPECT_EQ(platform.polls_made, 2);
}

TEST_F(ControllerSetup, StatusLineNamesThePadTheBindingsComeFrom) {
    ControllerSetupModal* dialog = open_for_row(1);
    ASSERT_NE(dialog, nullptr);
    // The pad is looked up by a worker, so its line appears some time after the dialog does. Its
    // visibility is the sign that the answer has arrived.
    ASSERT_TRUE(test::wait_until([&] { return dialog->pad_label()->isVisible(); }));
    EXPECT_EQ(dialog->pad_label()->text(), "No controller connected: bindings follow the Xbox layout.");
    EXPECT_EQ(colour(dialog->pad_label()), MUTED_COLOUR);
    EXPECT_EQ(dialog->status_label()->text(),
              "Click Assign next to any input, then press a button on your controller.");
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first row below
    // it. A status line with top 10 and height 20 has its bottom at 29, and the pad line must
    // start at 30.
    EXPECT_EQ(dialog->pad_label()->geometry().top(), dialog->status_label()->geometry().bottom() + 1)
        << "right below the status text";
    dialog->close();

    platform.pad_name = "PS4 Controller";
    dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::wait_until([&] { return dialog->pad_label()->isVisible(); }));
    EXPECT_EQ(dialog->pad_label()->text(), "Bindings follow PS4 Controller.");

    // A dialog closed before the pad is found is left alone.
    platform.hold_workers = true;
    QPointer<ControllerSetupModal> closed = open_for_row(0);
    ASSERT_TRUE(closed);
    closed->close();
    // Deferred deletions are delivered by hand, since the test does not return to an event loop
    // that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closed);
    platform.release_workers();
    ASSERT_TRUE(test::wait_until([&] { return platform.workers_finished() == platform.workers_started(); }));
    // The worker's result reaches the main thread as posted work. Running it after the dialog's
    // deletion shows that it does not touch the dead dialog.
    test::run_posted_work();
}

// DOSBox Staging ships a map for Hexen: the dialog says that it is used while
// no input has a key, and that the keys set here win once one has. With
// classic DOSBox, which cannot read it, nothing is said.
TEST_F(ControllerSetup, SaysWhenStagingsOwnMapForTheGameWillBeUsed) {
    test::write_file(paths().BUNDLED_MAPPERS_DIR / "xbox" / "hexen.map", "shipped\n");
    // The script takes the emulator's place. The version line it prints is what tells Staging from
    // classic DOSBox here.
    test::write_script(dir / "staging", "echo 'dosbox-staging, version 0.82.2'\n");
    program->emulators = {EmulatorLocation{(dir / "staging").string(), {}}};
    ControllerSetupModal* dialog = open_for_row(1);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::wait_until([&] { return dialog->shipped_label()->isVisible(); }));
    const QString unbound =
        "No input has a key here: DOSBox Staging's own map for this game (hexen.map) will be used.";
    EXPECT_EQ(dialog->shipped_label()->text(), unbound);
    EXPECT_EQ(colour(dialog->shipped_label()), MUTED_COLOUR);
    click(button(dialog, "FPS"));
    // No waiting is needed from here on: once the shipped map is known, the text follows each
    // change of the mapping at once.
    EXPECT_EQ(dialog->shipped_label()->text(),
              "Your keys here are used instead of DOSBox Staging's own map for this game (hexen.map).");
    click(button(dialog, "Clear All"));
    EXPECT_EQ(dialog->shipped_label()->text(), unbound);
    dialog->close();

    test::write_script(dir / "classic", "echo 'DOSBox version 0.74-3'\n");
    program->emulators = {EmulatorLocation{(dir / "classic").string(), {}}};
    // A new EmulatorRuns keeps anything the first half left in the old one out of the second half.
    program->emulator_runs = std::make_shared<EmulatorRuns>();
    dialog = open_for_row(1);
    ASSERT_NE(dialog, nullptr);
    // A label that stays hidden gives nothing to wait for. Without letting the workers finish and
    // their results arrive, the check below would also pass when the answer was merely late.
    ASSERT_TRUE(test::wait_until([&] { return platform.workers_finished() == platform.workers_started(); }));
    test::run_posted_work();
    EXPECT_FALSE(dialog->shipped_label()->isVisible());
}

TEST_F(ControllerSetup, HeadingsStandOverTheirColumns) {
    ControllerSetupModal* dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    // Finds a heading by its exact text and gives null if there is none.
    const auto heading = [&](const QString& text) -> QLabel* {
        for (QLabel* l : dialog->findChildren<QLabel*>()) {
            if (l->text() == text) {
                return l;
            }
        }
        return nullptr;
    };
    QLabel* input_heading = heading("Controller Input");
    QLabel* key_heading = heading("DOSBox Key");
    ASSERT_NE(input_heading, nullptr);
    ASSERT_NE(key_heading, nullptr);
    // The headings and the row labels have different parents, so their positions are brought into
    // the dialog's coordinates first.
    const auto left_in_dialog = [&](const QWidget* w) { return w->mapTo(dialog, QPoint(0, 0)).x(); };
    for (const ControllerInput& input : CTRL_INPUTS) {
        const QLabel* value = dialog->value_label(input.key);
        EXPECT_EQ(left_in_dialog(key_heading), left_in_dialog(value)) << input.key;
        EXPECT_GE(left_in_dialog(key_heading) + key_heading->width(), left_in_dialog(value) + value->width())
            << input.key;
        EXPECT_EQ(left_in_dialog(input_heading), left_in_dialog(value->parentWidget())) << input.key;
        // The input heading spans exactly from the row's left edge to the value column. With a row
        // at 20 and its value at 200 it must be 180 wide, so the key heading starts where it ends.
        EXPECT_EQ(input_heading->width(), left_in_dialog(value) - left_in_dialog(value->parentWidget())) << input.key;
    }
}

TEST_F(ControllerSetup, ARenameSavedWhileTheDialogIsOpenSurvivesItsSave) {
    ControllerSetupModal* dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    click(button(dialog, "FPS"));

    // Meanwhile the game is renamed and its record replaced by another
    // dialog's copy with new settings.
    edits().rename(library()[0]);
    ASSERT_TRUE(test::wait_active(app->root()->findChild<RenameModal*>()));
    test::type_text("Doom Classic");
    test::press_key(Qt::Key_Return);
    // Copied after the rename, so the copy carries the new name. Storing it puts a different
    // record in the library's place, and Save has to find the game again and change only its map.
    Json copy = *library()[0];
    copy["cycles"] = "max";
    edits().store_settings(library()[0], make_entry(copy));

    click(button(dialog, "\u2713  Save"));
    const Json stored = Json::parse(read_file(paths().LIBRARY_FILE))[0];
    EXPECT_EQ(stored["name"], "Doom Classic");
    EXPECT_EQ(stored["cycles"], "max");
    EXPECT_EQ(stored["controller_map"], preset_map("FPS"));
    EXPECT_EQ(entry_name(*library()[0]), "Doom Classic");
}

TEST_F(ControllerSetup, SaveForARemovedGameRewritesTheFileUnchanged) {
    ControllerSetupModal* dialog = open_for_row(0);
    ASSERT_NE(dialog, nullptr);
    // The answer to the confirmation has to be queued before Remove is clicked, since the click
    // asks for it.
    platform.answers = {ui::Answer::Yes};
    click_row(0);
    QTest::mouseClick(app->btn_remove, Qt::LeftButton);
    ASSERT_EQ(library().size(), 1U);
    const std::string before = read_file(paths().LIBRARY_FILE);
    // The file is deleted so that its return proves that Save wrote it. Had it been left in place,
    // unchanged contents could not tell a rewrite from no write at all.
    std::filesystem::remove(paths().LIBRARY_FILE);

    click(button(dialog, "\u2713  Save"));
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);
    run_timer(600);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace tavrin
