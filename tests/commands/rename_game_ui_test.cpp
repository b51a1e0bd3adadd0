/*
 * Renames a game as a user would, from a row's context menu through the dialog to the saved file,
 * once confirmed with OK and once left with Skip. Both tests start from the same two games and
 * open the dialog through one shared helper. They then compare the library in memory, the list,
 * the file and the launch button, which shows whether a game is still selected.
 */
#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "dialogs/rename_modal.h"
#include "support/app_fixture.h"
#include "support/dialog_driver.h"

namespace tavrin {
namespace {

using test::AppFixture;
using test::button;
using test::read_file;

class RenameGame : public AppFixture {
protected:
    void SetUp() override {
        start("[" + game_json("doom", "Doom", "/x") + "," + game_json("hex", "Hexen", "/y") + "]");
    }

    // Chooses Rename in the context menu of `row`; the menu goes away first,
    // as it does when the user picks an item.
    RenameModal* rename_from_menu(int row) {
        right_click_row(row);
        QAction* rename = nullptr;
        for (QAction* a : app->context_menu->actions()) {
            if (a->text() == "\u270f  Rename") {
                rename = a;
            }
        }
        app->context_menu->close();
        rename->trigger();
        auto* dialog = app->root()->findChild<RenameModal*>();
        // Waits until the dialog is active, because typed keys go to the active window; null means
        // it did not open or did not become active.
        return dialog != nullptr && test::wait_active(dialog) ? dialog : nullptr;
    }
};

TEST_F(RenameGame, OkRenamesTheRowsGameSavesAndRebuildsTheList) {
    QPointer<RenameModal> dialog = rename_from_menu(1);
    ASSERT_TRUE(dialog);
    // Typing must replace the old name, and the spaces at both ends must be gone from the stored
    // one.
    test::type_text("  Hexen: Deathkings ");
    QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(entry_name(*library()[1]), "Hexen: Deathkings");
    EXPECT_EQ(rows(), (QStringList{"  Doom", "  Hexen: Deathkings"}));
    // The renamed game stays selected and current: F2 or Return work on it.
    ASSERT_TRUE(app->selected_entry());
    EXPECT_EQ(entry_name(*app->selected_entry()), "Hexen: Deathkings");
    EXPECT_EQ(app->listbox->currentIndex().row(), 1);
    EXPECT_TRUE(app->btn_launch->isEnabled());
    EXPECT_NE(read_file(paths().LIBRARY_FILE).find("\"name\": \"Hexen: Deathkings\""), std::string::npos);
}

TEST_F(RenameGame, SkipOnlyCloses) {
    const std::string before = read_file(paths().LIBRARY_FILE);
    QPointer<RenameModal> dialog = rename_from_menu(1);
    ASSERT_TRUE(dialog);
    // Something is typed so that Skip has a changed name to throw away.
    test::type_text("Heretic");
    QTest::mouseClick(button(dialog, "Skip"), Qt::LeftButton);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(entry_name(*library()[1]), "Hexen");
    EXPECT_EQ(rows(), (QStringList{"  Doom", "  Hexen"}));
    EXPECT_TRUE(app->btn_launch->isEnabled());  // no rebuild
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), before);
}

}  // namespace
}  // namespace tavrin
