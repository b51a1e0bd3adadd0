/*
 * Checks that the main window gets no keys or clicks while one of four dialogs is open, and that
 * they work again once the dialog is gone. The fixture starts the program with one game selected,
 * and its helpers send input to the main window's QWindow instead of to a widget, so that it
 * passes through Qt's modality check. The effect is measured by counting: the scripted platform
 * records messages, choosers and started workers, a test notes the counts, and seen() lists what
 * was added after them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>

#include "dialogs/controller_setup_modal.h"
#include "dialogs/exe_picker_modal.h"
#include "dialogs/rename_modal.h"
#include "settings/game_settings_modal.h"
#include "support/app_fixture.h"

namespace tavrin {
namespace {

using test::open_dialog;

// Keys and clicks sent to the main window through the window system, as the
// user's come, so that a dialog modal to the window holds them back.
class ModalDialogs : public test::AppFixture {
protected:
    void SetUp() override {
        const std::filesystem::path folder = dir / "elsewhere" / "Doom";
        test::write_file(folder / "DOOM.EXE", "MZ");
        test::write_file(folder / "SETUP.EXE", "MZ");
        Json doom = Json::parse(game_json("doom", "Doom", folder.string()));
        doom["exe_path"] = "DOOM.EXE";
        start("[" + doom.dump() + "]");
        click_row(0);
    }

    QWindow* window() const { return app->root()->windowHandle(); }

    void press(QKeyCombination keys) const { QTest::keyClick(window(), keys.key(), keys.keyboardModifiers()); }

    // The event goes to the main window, so the widget's centre is turned into the window's
    // coordinates. The widget must be a descendant of the root, as mapTo requires.
    void click(const QWidget* widget) const {
        QTest::mouseClick(window(), Qt::LeftButton, {}, widget->mapTo(app->root(), widget->rect().center()));
    }

    // What the window did since the counts were taken, as the user sees it.
    std::vector<std::string> seen(size_t messages, size_t choosers, int workers) const {
        // With messages at 2 and three now recorded, just the third is listed. The order is by
        // kind, not by time, and several new workers still give one line.
        std::vector<std::string> out;
        for (size_t i = messages; i < platform.messages.size(); ++i) {
            out.push_back("ask " + platform.messages[i].title.toStdString());
        }
        for (size_t i = choosers; i < platform.choosers.size(); ++i) {
            out.push_back("choose " + platform.choosers[i].kind);
        }
        if (platform.workers_started() > workers) {
            out.push_back("work started");
        }
        return out;
    }
};

TEST_F(ModalDialogs, TheWindowTakesNoKeyNorClickWhileOneOfItsDialogsIsOpen) {
    struct Case {
        const char* dialog;
        std::function<void()> open;
        std::function<QWidget*()> find;
    };
    const Case cases[] = {
        {"rename", [&] { press(Qt::Key_F2); }, [&] { return open_dialog<RenameModal>(*app); }},
        {"game settings", [&] { press(Qt::CTRL | Qt::Key_G); },
         [&] { return open_dialog<GameSettingsModal>(*app); }},
        {"exe picker", [&] { press(Qt::CTRL | Qt::Key_E); }, [&] { return open_dialog<ExePickerModal>(*app); }},
        {"controller", [&] { click(app->btn_controller); },
         [&] { return open_dialog<ControllerSetupModal>(*app); }},
    };
    // Answering No keeps the game in the list, which the row count at the end relies on.
    platform.answers = {ui::Answer::No, ui::Answer::No};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        c.open();
        // QPointer turns null when the dialog is destroyed, which the isNull check after Escape
        // depends on.
        QPointer<QWidget> dialog = c.find();
        ASSERT_TRUE(dialog != nullptr && test::wait_active(dialog));
        // Counted once the dialog is up, so that whatever opening it recorded is not held against
        // the window.
        const size_t messages = platform.messages.size();
        const size_t choosers = platform.choosers.size();
        const int workers = platform.workers_started();

        for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Delete), Qt::CTRL | Qt::Key_O,
                                           Qt::CTRL | Qt::Key_D, QKeyCombination(Qt::Key_F2),
                                           QKeyCombination(Qt::Key_Return)}) {
            press(keys);
        }
        click(app->btn_remove);
        click(app->btn_add_zip);
        EXPECT_EQ(seen(messages, choosers, workers), std::vector<std::string>{});
        EXPECT_TRUE(dialog->isVisible());
        // seen() does not cover dialogs, so a second one opened by F2 would show here, by taking
        // the activation.
        EXPECT_EQ(QApplication::activeWindow(), dialog);

        // Escape goes to the dialog's own window, which its modality does not block. The closed
        // dialog has to be deleted before the check, and the main window active again before the
        // next case presses its shortcut.
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        test::delete_closed_windows();
        ASSERT_TRUE(dialog.isNull());
        app->root()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(app->root()));
    }

    // With the dialog gone the same key and click reach the window again.
    const size_t messages = platform.messages.size();
    const size_t choosers = platform.choosers.size();
    const int workers = platform.workers_started();
    // The focus is set by hand, so that Delete reaches the list wherever closing the last dialog
    // left it.
    app->listbox->setFocus();
    press(Qt::Key_Delete);
    click(app->btn_add_zip);
    EXPECT_EQ(seen(messages, choosers, workers), (std::vector<std::string>{"ask Remove Game", "choose file"}));
    EXPECT_EQ(rows().size(), 1);
}

}  // namespace
}  // namespace tavrin
