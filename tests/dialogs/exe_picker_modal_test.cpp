/*
 * Checks how the two executable pickers take a choice: by Return, by double click, by their
 * buttons and by the close box. The fixture opens either picker over three candidates, and its
 * callback writes down the row of the candidate it received, so both pickers can be held to the
 * same expected text. A test calls open(), acts on the list or a button, compares calls, and ends
 * most windows with expect_gone(), which needs the dialog to be closed but not yet deleted.
 */
#include "dialogs/exe_picker_modal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <optional>

#include "support/dialog_driver.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::button;
using test::write_file;

// Tells open() which picker to build, so one test body can cover both.
enum class Kind { Exe, Iso };

// Opens either picker over three candidates and records each callback as the
// row of the candidate it was given, flagging a window still on screen.
class Pickers : public ::testing::Test {
protected:
    test::TempDir dir;
    QWidget parent;
    const Entry entry = make_entry(Json{{"id", "doom"}, {"name", "Doom"}});
    std::vector<std::string> calls;
    QPointer<QWidget> dialog;
    // Belongs to the current picker. open() sets it anew, and it must not be used once that picker
    // is deleted.
    QListWidget* list = nullptr;

    // Members are initialised in the order they are declared, so dir has to come before game, and
    // game before exes.
    const fs::path game = dir / "game";
    // The last path lies outside the game folder on purpose, to get a row that shows a whole path.
    const std::vector<fs::path> exes = {game / "DOOM.EXE", game / "SETUP" / "SETUP.EXE", dir / "elsewhere" / "RUN.BAT"};
    // The ;1 is the version number that file names carry in ISO 9660. Rows and callback must both
    // keep it.
    const std::vector<std::string> disc_names = {"WC3.EXE;1", "INSTALL.EXE", "SETUP.BAT"};

    // Writing the files also creates the game folder, which a later test reaches through a link.
    void SetUp() override {
        for (const fs::path& exe : exes) {
            write_file(exe, "MZ");
        }
        parent.show();
    }

    // The row is the index found by searching the candidates. One that was altered on the way is
    // not found and gives the index past the end, "row 3", which no test expects. The disc picker
    // has no folder to hand back, so dest_ok keeps its default there.
    void record(const Entry& given, std::ptrdiff_t row, bool dest_ok = true) {
        std::string call = "row " + std::to_string(row);
        if (given != entry || !dest_ok) {
            call += " with wrong arguments";
        }
        if (dialog && dialog->isVisible()) {
            call += " while open";
        }
        calls.push_back(call);
    }

    // True once the picker is the active window.
    bool open(Kind kind, std::optional<fs::path> dest = std::nullopt) {
        const fs::path folder = dest.value_or(game);
        if (kind == Kind::Exe) {
            // The callback runs after open() has returned, so it keeps its own copy of the folder.
            auto* picker = new ExePickerModal(
                &parent, exes, folder, entry,
                [this, folder](const Entry& e, const fs::path& chosen, const fs::path& d) {
                    record(e, std::find(exes.begin(), exes.end(), chosen) - exes.begin(), d == folder);
                });
            dialog = picker;
            list = picker->list();
        } else {
            auto* picker =
                new IsoExePickerModal(&parent, disc_names, entry, [this](const Entry& e, const std::string& c) {
                    record(e, std::find(disc_names.begin(), disc_names.end(), c) - disc_names.begin());
                });
            dialog = picker;
            list = picker->list();
        }
        return test::wait_active(dialog);
    }

    QStringList rows() const {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            out << list->item(i)->text();
        }
        return out;
    }

    // The window is gone for good once its deletion has run.
    void expect_gone() {
        // The window must be hidden at once while the object still exists; its deletion comes only
        // with the next call.
        EXPECT_FALSE(dialog->isVisible());
        test::delete_closed_windows();
        EXPECT_TRUE(dialog.isNull());
    }
};

TEST_F(Pickers, ReturnAtOnceConfirmsTheFirstCandidate) {
    for (Kind kind : {Kind::Exe, Kind::Iso}) {
        SCOPED_TRACE(kind == Kind::Exe ? "exe" : "iso");
        calls.clear();
        ASSERT_TRUE(open(kind));
        // The list has the focus from the start, which lets Return work without a click.
        EXPECT_EQ(QApplication::focusWidget(), list);
        test::press_key(Qt::Key_Return);
        EXPECT_EQ(calls, std::vector<std::string>{"row 0"});
        expect_gone();
    }
}

TEST_F(Pickers, DoubleClickWithTheLeftButtonConfirmsTheRowUnderIt) {
    for (Kind kind : {Kind::Exe, Kind::Iso}) {
        SCOPED_TRACE(kind == Kind::Exe ? "exe" : "iso");
        calls.clear();
        ASSERT_TRUE(open(kind));
        // The right button must leave the window open and call nothing, so the same row can then
        // be tried with the left one.
        test::double_click_row(list, 2, Qt::RightButton);
        EXPECT_TRUE(calls.empty());
        test::double_click_row(list, 2, Qt::LeftButton);
        EXPECT_EQ(calls, std::vector<std::string>{"row 2"});
        expect_gone();
    }
}

TEST_F(Pickers, CancelAndTheCloseBoxCallNothingNorDoesLaunchWithoutARow) {
    for (Kind kind : {Kind::Exe, Kind::Iso}) {
        SCOPED_TRACE(kind == Kind::Exe ? "exe" : "iso");
        ASSERT_TRUE(open(kind));
        // With no row selected, Return and Launch have nothing to confirm and must leave the
        // window open.
        list->clearSelection();
        test::press_key(Qt::Key_Return);
        QTest::mouseClick(button(dialog, "\u25b6  Launch"), Qt::LeftButton);
        EXPECT_TRUE(dialog->isVisible());
        QTest::mouseClick(button(dialog, "Cancel"), Qt::LeftButton);
        expect_gone();

        ASSERT_TRUE(open(kind));
        dialog->close();  // the window's close box
        expect_gone();
        // This test does not clear calls between kinds or openings, so the list covers all of them
        // so far.
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(Pickers, RowsShowPathsBelowTheGameFolderOrWholeAndConfirmThePathGiven) {
    // The folder reached through a link: both sides are compared resolved.
    const fs::path link = dir / "link";
    // The folder is given as link while the candidates are spelled through game. Compared as
    // written, no candidate would lie below the folder and each row would show a whole path.
    fs::create_directory_symlink(game, link);
    ASSERT_TRUE(open(Kind::Exe, link));
    EXPECT_EQ(rows(), (QStringList{"  DOOM.EXE", "  SETUP/SETUP.EXE",
                                   "  " + QString::fromStdString((dir / "elsewhere" / "RUN.BAT").string())}));
    test::double_click_row(list, 1, Qt::LeftButton);
    // "row 1" without a remark means that the callback got the path exactly as it was passed in,
    // not the shortened row text, and the folder still spelled as the link.
    EXPECT_EQ(calls, std::vector<std::string>{"row 1"});

    ASSERT_TRUE(open(Kind::Iso));
    EXPECT_EQ(rows(), (QStringList{"  WC3.EXE;1", "  INSTALL.EXE", "  SETUP.BAT"}));
}

}  // namespace
}  // namespace tavrin
