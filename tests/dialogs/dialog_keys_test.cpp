/*
 * Opens the dialogs directly over a plain window, without the app, and works them by keyboard
 * alone. One test is a table of dialogs and key sequences, run case by case against the callbacks
 * each should make; the other walks the Tab order of the controller dialog. The callbacks append
 * short texts to one shared list, so their order and number are checked along with what they
 * carry. Keys go to the widget that has the focus, so a dialog must be active before the first one
 * is sent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <functional>

#include "dialogs/controller_setup_modal.h"
#include "controller/controller_tables.h"
#include "dialogs/exe_picker_modal.h"
#include "dialogs/rename_modal.h"
#include "settings/game_settings_modal.h"
#include "support/dialog_driver.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::button;
using test::press_key;

// Every dialog by keyboard, each opened over a window of its own and
// recording its callbacks.
class DialogKeys : public ::testing::Test {
protected:
    test::TempDir dir;
    test::ScriptedPlatform platform;
    QWidget parent;
    // The entry has no controller map and no settings. The rename dialog starts with its name,
    // which is why Return alone saves "Doom".
    const Entry entry = make_entry(Json{{"id", "doom"}, {"name", "Doom"}});
    // What the callbacks reported, in the order they ran. It is shared by the dialogs, so the
    // table test clears it before each case.
    std::vector<std::string> calls;

    void SetUp() override { parent.show(); }

    // The dialog belongs to `parent`, and the callbacks capture the fixture, so neither may
    // outlive it. A kind that matches none of the names falls through to the key chooser, so a
    // misspelt one opens that instead of failing.
    QWidget* open(const std::string& kind) {
        if (kind == "rename") {
            return new RenameModal(
                &parent, entry, [this](const Entry&, const std::string& name) { calls.push_back("save " + name); },
                [this] { calls.push_back("then"); });
        }
        if (kind == "exe picker") {
            return new ExePickerModal(&parent, {"/g/A.EXE", "/g/B.EXE"}, "/g", entry,
                                      [this](const Entry&, const fs::path& chosen, const fs::path&) {
                                          calls.push_back("confirm " + chosen.filename().string());
                                      });
        }
        if (kind == "disc picker") {
            return new IsoExePickerModal(
                &parent, {"A.EXE", "B.EXE"}, entry,
                [this](const Entry&, const std::string& name) { calls.push_back("confirm " + name); });
        }
        if (kind == "game settings") {
            return new GameSettingsModal(&parent, entry,
                                         std::make_shared<const GamesDatabase>(dir / "no_database.json"),
                                         [this](const Entry&) { calls.push_back("save"); });
        }
        if (kind == "controller") {
            return new ControllerSetupModal(&parent, platform, entry,
                                            [this](const Entry&, const Json&) { calls.push_back("save"); });
        }
        // The chooser starts on key_lctrl, so Return without moving chooses that key again.
        return new KeyChooserModal(&parent, QStringLiteral("Button A"), "key_lctrl",
                                   [this](const std::string& key) { calls.push_back("choose " + key); });
    }
};

TEST_F(DialogKeys, ReturnTakesTheDefaultOrTheFocusedButtonAndEscapeCancels) {
    struct Case {
        std::string dialog;
        std::vector<QKeyCombination> keys;
        std::vector<std::string> calls;
        bool stays_open = false;
        // Where the keys start; the dialog's own choice when not given.
        std::function<QWidget*(QWidget*)> start = nullptr;
    };
    const QKeyCombination ret(Qt::Key_Return), esc(Qt::Key_Escape), tab(Qt::Key_Tab), down(Qt::Key_Down);
    // The cast is unchecked, so this may only be used in cases that open the game settings dialog.
    auto search_entry = [](QWidget* d) { return static_cast<GameSettingsModal*>(d)->search_entry(); };
    // Each case lists the keys, the calls expected in order and whether the dialog stays open. For
    // the exe picker, Down moves from A.EXE to B.EXE, one Tab goes from the list to Launch and a
    // second to Cancel, so Tab, Tab, Return must record nothing. In the key chooser, Down goes
    // from key_lctrl to key_rctrl.
    const Case cases[] = {
        {"rename", {ret}, {"save Doom", "then"}},
        {"rename", {esc}, {"then"}},
        {"rename", {tab, ret}, {"save Doom", "then"}},  // OK
        {"rename", {tab, tab, ret}, {"then"}},          // Skip
        {"rename", {tab, tab, esc}, {"then"}},
        {"exe picker", {ret}, {"confirm A.EXE"}},
        {"exe picker", {down, ret}, {"confirm B.EXE"}},
        {"exe picker", {down, tab, ret}, {"confirm B.EXE"}},  // Launch
        {"exe picker", {tab, tab, ret}, {}},                  // Cancel
        {"exe picker", {esc}, {}},
        {"disc picker", {down, ret}, {"confirm B.EXE"}},
        {"disc picker", {esc}, {}},
        {"game settings", {ret}, {"save"}},
        {"game settings", {tab, tab, ret}, {"save"}},  // from the XMS box
        {"game settings", {esc}, {}},
        {"game settings", {ret}, {}, true, search_entry},  // searches instead
        {"game settings", {esc}, {}, false, search_entry},
        {"controller", {ret}, {"save"}, true},  // it closes 600 ms later
        {"controller", {esc}, {}},
        {"key chooser", {ret}, {"choose key_lctrl"}},
        {"key chooser", {down, ret}, {"choose key_rctrl"}},
        {"key chooser", {tab, ret}, {"choose key_lctrl"}},  // OK
        {"key chooser", {esc}, {}},
    };
    for (const Case& c : cases) {
        std::string keys;
        for (const QKeyCombination k : c.keys) {
            keys += " " + QKeySequence(k).toString().toStdString();
        }
        // Names the dialog and its keys in any failure below, since the cases share the same
        // assertions.
        SCOPED_TRACE(c.dialog + ":" + keys);
        calls.clear();
        // Some keys close the dialog, which may then be deleted. The QPointer turns null in that
        // case, and the checks below count null as closed.
        QPointer<QWidget> dialog = open(c.dialog);
        ASSERT_TRUE(test::wait_active(dialog));
        if (c.start) {
            c.start(dialog)->setFocus();
        }
        for (const QKeyCombination k : c.keys) {
            // The focus widget is asked for anew before each key, because Tab moves the focus
            // between them.
            QTest::keyClick(QApplication::focusWidget(), k.key(), k.keyboardModifiers());
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(dialog && dialog->isVisible(), c.stays_open);
        // Closes what the keys left open. The controller dialog is one of these: its 600 ms timer
        // is never run here.
        if (dialog) {
            dialog->close();
        }
        // Removes the closed dialog before the next case, so that it cannot hold on to the focus.
        test::delete_closed_windows();
    }
}

TEST_F(DialogKeys, TabReachesEveryAssignOfTheControllerDialogInRowOrderAndScrollsItIntoView) {
    auto* dialog = static_cast<ControllerSetupModal*>(open("controller"));
    ASSERT_TRUE(test::wait_active(dialog));
    const QWidget* viewport = dialog->table()->viewport();
    // True only if the whole widget lies inside the visible part of the table; a button cut off at
    // the edge does not count.
    auto in_view = [viewport](const QWidget* w) {
        return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
    };
    // The focus starts on Save, which Return presses.
    ASSERT_EQ(QApplication::focusWidget(), button(dialog, "\u2713  Save"));

    // A preset rebuilds the rows; the order holds for the new ones.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // From Save, Tab visits these five, then the 22 Assign buttons, and the 28th press is back
        // on Save.
        for (const char* label : {"Clear All", "Cancel", "FPS", "Platformer", "Custom"}) {
            press_key(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), button(dialog, label));
        }
        for (const ControllerInput& input : CTRL_INPUTS) {
            press_key(Qt::Key_Tab);
            // Looked up by key in each round, because a button from before the preset no longer
            // belongs to a row.
            const QWidget* assign = dialog->assign_button(input.key);
            EXPECT_EQ(QApplication::focusWidget(), assign) << input.key;
            EXPECT_TRUE(in_view(assign)) << input.key;
        }
        press_key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), button(dialog, "\u2713  Save"));
        // Backwards from Save the last row comes into view again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), dialog->assign_button(CTRL_INPUTS.back().key));
        EXPECT_TRUE(in_view(dialog->assign_button(CTRL_INPUTS.back().key)));
        button(dialog, "FPS")->setFocus();
        press_key(Qt::Key_Return);
        EXPECT_EQ(dialog->status_label()->text(), "Applied FPS preset.");
        // The next round starts from Save, so the focus is put back there.
        button(dialog, "\u2713  Save")->setFocus();
    }

    // Return on a row's Assign listens for that row.
    dialog->assign_button("btn_x")->setFocus();
    press_key(Qt::Key_Return);
    EXPECT_EQ(dialog->status_label()->text(), "Press a button for 'Button X'...");
    // Return pressed the focused button each time and not the default one: otherwise a save would
    // have been recorded here.
    EXPECT_TRUE(calls.empty());
    dialog->close();
}

}  // namespace
}  // namespace tavrin
