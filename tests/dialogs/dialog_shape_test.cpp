/*
 * Opens the small dialogs over a bare parent widget, without the main program, and checks how they
 * look and behave as windows. The first test compares three dialogs with a table of titles, sizes,
 * prompts, buttons and font sizes, and checks modality, focus and grabs. The second reads the
 * buttons of four dialogs from left to right while the application's style asks for another order.
 * Both make the dialog through a function in the table, since the constructors differ, and wait
 * until it is active before looking at it. The callbacks are empty, as no dialog is confirmed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <functional>

#include "dialogs/controller_setup_modal.h"
#include "dialogs/exe_picker_modal.h"
#include "dialogs/rename_modal.h"
#include "settings/game_settings_modal.h"
#include "support/dialog_driver.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

TEST(SmallDialogs, OpenAsFixedWindowsOfTheirParentWithTheFocusOnTheInputAndNoGrab) {
    // size is expected as the minimum and maximum as well as the actual size. input_points is the
    // font size of whichever widget holds the focus when the dialog has opened.
    struct Case {
        std::function<QWidget*(QWidget*, const Entry&)> open;
        QString title;
        QSize size;
        QString prompt;
        QStringList buttons;
        int input_points;
    };
    const Case cases[] = {
        {[](QWidget* p, const Entry& e) {
             return new ExePickerModal(p, {"/g/A.EXE"}, "/g", e, [](const Entry&, auto&&, auto&&) {});
         },
         "Choose Executable",
         {460, 320},
         "Multiple executables found.\nSelect the correct one to launch:",
         {"\u25b6  Launch", "Cancel"},
         11},
        {[](QWidget* p, const Entry& e) {
             return new IsoExePickerModal(p, {"A.EXE"}, e, [](const Entry&, const std::string&) {});
         },
         "Select Game Executable",
         {420, 300},
         "Executables found on disc \u2014 select the one that runs the game:",
         {"\u25b6  Launch", "Cancel"},
         12},
        {[](QWidget* p, const Entry& e) { return new RenameModal(p, e, [](const Entry&, const std::string&) {}); },
         "Name Your Game",
         {420, 160},
         "Give this game a name for your library:",
         {"OK", "Skip"},
         13},
    };
    QWidget parent;
    // The parent has to be shown first: a widget has no window handle until its native window is
    // made, and the transient parent is compared with that handle.
    parent.show();
    const Entry entry = make_entry(Json{{"id", "doom"}, {"name", "Doom"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        QPointer<QWidget> dialog = c.open(&parent, entry);
        ASSERT_TRUE(test::wait_active(dialog));
        EXPECT_EQ(dialog->windowTitle(), c.title);
        EXPECT_EQ(dialog->size(), c.size);
        // An equal minimum and maximum are what keep the user from resizing the window.
        EXPECT_EQ(dialog->minimumSize(), c.size);
        EXPECT_EQ(dialog->maximumSize(), c.size);
        // A widget with a parent is by default drawn inside it. Being a window and having a parent
        // together mean a separate window that the parent owns and deletes with itself.
        EXPECT_TRUE(dialog->isWindow());
        EXPECT_EQ(dialog->parentWidget(), &parent);
        EXPECT_EQ(dialog->windowHandle()->transientParent(), parent.windowHandle());
        // WindowModal holds back the parent's window and leaves unrelated windows alone. A mouse
        // or keyboard grab would instead draw all the program's input to one widget, so there must
        // be none.
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);

        // The first label that findChild yields is taken for the prompt; another label in the
        // dialog could be compared in its place.
        const auto* prompt = dialog->findChild<QLabel*>();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->text(), c.prompt);
        EXPECT_EQ(prompt->font().pointSize(), 11);
        EXPECT_LE(prompt->width(), 380);
        QStringList buttons;
        // These come in the order of the child tree, which says nothing about their place on the
        // screen; the next test sorts by position for that.
        for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
            buttons << b->text();
        }
        EXPECT_EQ(buttons, c.buttons);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->window(), dialog);
        EXPECT_EQ(QApplication::focusWidget()->font().pointSize(), c.input_points);
        dialog->close();
    }
}

// The confirming button at the left, the dismissing one at the right, on any
// desktop: GNOME's order, which puts the dismissing one first, stands in as
// the application's own.
TEST(DialogButtons, KeepTheProgramsOrderWhateverTheDesktops) {
    // Puts the application's style sheet back however the test ends, even when a failed ASSERT
    // returns early. Otherwise later tests in the same process would run with the GNOME order.
    struct AppStyleSheet {
        const QString saved = qApp->styleSheet();
        ~AppStyleSheet() { qApp->setStyleSheet(saved); }
    } restore;
    // Added after the saved sheet, so the rest of the styling still holds. The button-layout
    // property takes a number, so the enum's value is filled in for %1.
    qApp->setStyleSheet(restore.saved +
                        QStringLiteral(" QDialogButtonBox { button-layout: %1; }").arg(QDialogButtonBox::GnomeLayout));

    test::TempDir dir;
    test::ScriptedPlatform platform;
    QWidget parent;
    parent.show();
    const Entry entry = make_entry(Json{{"id", "doom"}, {"name", "Doom"}});
    const std::pair<std::function<QWidget*()>, std::vector<std::string>> cases[] = {
        {[&] { return new RenameModal(&parent, entry, [](const Entry&, const std::string&) {}); }, {"OK", "Skip"}},
        {[&] { return new ExePickerModal(&parent, {"/g/A.EXE"}, "/g", entry, [](const Entry&, auto&&, auto&&) {}); },
         {"\u25b6  Launch", "Cancel"}},
        {[&] {
             // Nothing writes no_database.json in the fresh folder, so the dialog is built without
             // any game records.
             return new GameSettingsModal(
                 &parent, entry, std::make_shared<const GamesDatabase>(dir / "no_database.json"), [](const Entry&) {});
         },
         {"\U0001f4be  Save", "Cancel"}},
        {[&] { return new ControllerSetupModal(&parent, platform, entry, [](const Entry&, const Json&) {}); },
         {"\u2713  Save", "Clear All", "Cancel"}},
    };
    for (const auto& [open, expected] : cases) {
        SCOPED_TRACE(expected.front());
        QPointer<QWidget> dialog = open();
        ASSERT_TRUE(test::wait_active(dialog));
        // buttons() does not promise the order on the screen, so they are sorted by x. All lie in
        // the same box, which makes their x values comparable: Skip at 10 and OK at 90 would read
        // as Skip, OK and fail.
        QList<QAbstractButton*> buttons = dialog->findChild<QDialogButtonBox*>()->buttons();
        std::sort(buttons.begin(), buttons.end(),
                  [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
        std::vector<std::string> seen;
        for (const QAbstractButton* b : buttons) {
            seen.push_back(b->text().toStdString());
        }
        EXPECT_EQ(seen, expected);
        dialog->close();
        // Clears the closed dialog away before the next case opens its own over the same parent.
        test::delete_closed_windows();
    }
}

}  // namespace
}  // namespace tavrin
