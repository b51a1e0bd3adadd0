/*
 * Drives the preferences dialog inside the running program and follows a choice to the file on
 * disk and on to the next emulator run. A stub script named dosbox takes the emulator's place, and
 * the handler set in SetUp keeps the configuration each run was given, so a test can save, launch
 * and then read run_conf. The dialog is opened by its shortcut or from the context menu of the
 * game's row. SetUp does not start the program: a test calls start_with_game first, after writing
 * any preferences file it wants read.
 */
#include "dialogs/preferences_modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "common/process.h"
#include "support/app_fixture.h"
#include "support/dialog_driver.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::button;
using test::read_file;
using test::write_file;

// The button is looked up by this text, so the symbol and both spaces have to match the dialog's
// label.
const QString SAVE = QStringLiteral("\U0001f4be  Save");

class PreferencesDialog : public test::AppFixture {
protected:
    fs::path bin = dir / "bin";
    // Empty until SetUp has made the folder; the fixture's end destroys the guard.
    std::optional<test::ScopedPath> path_guard;
    std::string run_conf;  // the last run's own configuration

    void SetUp() override {
        fs::create_directories(bin);
        path_guard.emplace(bin.string());
        test::write_script(bin / "dosbox", "exit 0\n");
        // Keeps the text after the second -conf: for "dosbox -conf a -conf b" seen is 1 at a and 2
        // at b, so b is read. A run with fewer than two leaves run_conf as the run before set it.
        // The bound i + 1 < size keeps cmd[i + 1] inside the list and also holds for an empty
        // command.
        platform.emulator = [this](const std::vector<std::string>& cmd) {
            int seen = 0;
            for (size_t i = 0; i + 1 < cmd.size(); ++i) {
                if (cmd[i] == "-conf" && ++seen == 2) {
                    run_conf = read_file(cmd[i + 1]);
                }
            }
            return run_process(cmd, ProcessIo::Capture);
        };
    }

    void start_with_game() {
        // The entry already names its program, so a launch has one to run.
        const fs::path game = paths().GAMES_DIR / "doom";
        write_file(game / "DOOM.EXE", "MZ");
        Json doom = Json::parse(game_json("doom", "Doom", game.string()));
        doom["exe_path"] = "DOOM.EXE";
        start("[" + doom.dump() + "]");
    }

    // Ctrl+Comma, wherever the focus is in the window.
    PreferencesModal* open_by_key() {
        QTest::keyClick(app->listbox, Qt::Key_Comma, Qt::ControlModifier);
        PreferencesModal* dialog = test::open_dialog<PreferencesModal>(app->root());
        // Null means that no dialog opened or that it did not become active in time, so callers
        // must check before using it.
        return dialog != nullptr && test::wait_active(dialog) ? dialog : nullptr;
    }

    // The last entry of the row's context menu.
    PreferencesModal* open_from_menu() {
        right_click_row(0);
        if (!app->context_menu) {
            return nullptr;
        }
        // Preferences is found by its place, so an entry added below it breaks this helper. The
        // action is fetched before the menu closes and triggered afterwards, so that no popup is
        // open when the dialog appears. This needs the menu to outlive close().
        QAction* last = app->context_menu->actions().back();
        EXPECT_EQ(last->text(), "\U0001f527  Preferences");
        app->context_menu->close();
        last->trigger();
        PreferencesModal* dialog = test::open_dialog<PreferencesModal>(app->root());
        return dialog != nullptr && test::wait_active(dialog) ? dialog : nullptr;
    }

    // runs is the total of finished workers so far, not how many more to wait for: the first
    // launch passes 1, the second 2. The wait asks for equality, so a total already passed would
    // time out.
    void launch_and_wait(int runs) {
        click_row(0);
        QTest::mouseClick(app->btn_launch, Qt::LeftButton);
        ASSERT_TRUE(test::wait_until([&] { return platform.workers_finished() == runs; }));
    }
};

TEST_F(PreferencesDialog, FullScreenChosenReachesEveryRunAndIsKept) {
    start_with_game();
    launch_and_wait(1);
    EXPECT_EQ(run_conf.find("fullscreen"), std::string::npos) << run_conf;

    QPointer<PreferencesModal> dialog = open_by_key();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Preferences");
    EXPECT_FALSE(dialog->fullscreen_box()->isChecked());
    EXPECT_EQ(dialog->emulator_box()->currentText(), "DOSBox Staging when it is there");
    EXPECT_EQ(dialog->size(), QSize(480, 420));
    // geometry() is relative to the parent, so just the dialog's direct children can be measured
    // against its height of 420. A child laid out past the lower edge fails here by its class
    // name.
    for (const QWidget* child : dialog->findChildren<QWidget*>()) {
        if (child->isVisible() && child->parentWidget() == dialog.data()) {
            EXPECT_LE(child->geometry().bottom(), 420) << child->metaObject()->className();
        }
    }
    QTest::mouseClick(dialog->fullscreen_box(), Qt::LeftButton);
    QTest::mouseClick(button(dialog, SAVE), Qt::LeftButton);
    // The dialog may be hidden or already deleted after saving; the QPointer lets both pass.
    EXPECT_FALSE(dialog && dialog->isVisible());
    // The emulator was left at its default and is not in the file: just the changed value is
    // written.
    EXPECT_EQ(read_file(paths().PREFERENCES_FILE), "{\n  \"fullscreen\": true\n}\n");

    launch_and_wait(2);
    EXPECT_NE(run_conf.find("[sdl]\nautolock=false\nfullscreen=true\n"), std::string::npos) << run_conf;

    // The next start reads them back.
    program.reset();
    // The preferences file lies in the fixture's folder, which outlives the program, so this
    // second start finds what the first one saved.
    start();
    dialog = open_by_key();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->fullscreen_box()->isChecked());
    dialog->close();
}

TEST_F(PreferencesDialog, ABrokenFileGivesTheDefaultsAndIsKeptWhenSaved) {
    // Cut off inside "true", so it does not parse as JSON. It has to be there before the program
    // starts, because that is when preferences are read.
    write_file(paths().PREFERENCES_FILE, "{\"fullscreen\": tru");
    start_with_game();
    launch_and_wait(1);
    EXPECT_EQ(run_conf.find("fullscreen"), std::string::npos) << "the defaults hold";

    QPointer<PreferencesModal> dialog = open_from_menu();
    ASSERT_TRUE(dialog);
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
        return l->text().startsWith("Your preferences file could not be read");
    }));
    QTest::mouseClick(button(dialog, "Cancel"), Qt::LeftButton);
    EXPECT_EQ(read_file(paths().PREFERENCES_FILE), "{\"fullscreen\": tru") << "never overwritten unasked";

    dialog = open_from_menu();
    ASSERT_TRUE(dialog);
    // findText gives -1 if no entry has exactly this text. The box would then have no selection,
    // and the saved file checked below would not say "classic".
    dialog->emulator_box()->setCurrentIndex(dialog->emulator_box()->findText("classic DOSBox"));
    QTest::mouseClick(button(dialog, SAVE), Qt::LeftButton);
    // The broken text lives on beside the new file, under the same name with .unreadable added,
    // and the user is not stopped by a message box.
    EXPECT_EQ(read_file(paths().PREFERENCES_FILE.string() + ".unreadable"), "{\"fullscreen\": tru");
    EXPECT_EQ(read_file(paths().PREFERENCES_FILE), "{\n  \"emulator\": \"classic\"\n}\n");
    EXPECT_TRUE(platform.messages.empty());
}

// A program or SoundFont that is not there is named, and nothing is saved
// until it is mended; Browse fills the entry from the file chooser.
TEST_F(PreferencesDialog, AMissingProgramOrSoundFontIsNamedAndNotSaved) {
    start_with_game();
    QPointer<PreferencesModal> dialog = open_by_key();
    ASSERT_TRUE(dialog);
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel* l) {
        return l->text().contains("Classic DOSBox has no built-in synthesiser");
    }));
    // Neither the folder nor the file is made, so the path is sure to lead nowhere.
    const fs::path gone = dir / "gone" / "dosbox";
    dialog->own_dosbox_entry()->setText(QString::fromStdString(gone.string()));
    QTest::mouseClick(button(dialog, SAVE), Qt::LeftButton);
    // This has to stop the test if the dialog has closed, since the next line reads its status
    // line.
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->status_line()->text(), QString::fromStdString("There is no file " + gone.string() + "."));
    EXPECT_FALSE(fs::exists(paths().PREFERENCES_FILE));

    const fs::path own = dir / "mine" / "dosbox";
    test::write_script(own, "exit 0\n");
    // Queued before the click, because the scripted chooser takes its answer from this list.
    platform.chosen_files.push_back(own);
    const QList<QPushButton*> browse = dialog->findChildren<QPushButton*>(QString());
    QPushButton* first_browse = nullptr;
    for (QPushButton* b : browse) {
        // The first Browse button in child order is taken for the one beside the program's entry;
        // the check of that entry's text below would fail if it were another's.
        if (b->text() == "Browse" && first_browse == nullptr) {
            first_browse = b;
        }
    }
    ASSERT_NE(first_browse, nullptr);
    QTest::mouseClick(first_browse, Qt::LeftButton);
    EXPECT_EQ(dialog->own_dosbox_entry()->text().toStdString(), own.string());
    QTest::mouseClick(button(dialog, SAVE), Qt::LeftButton);
    EXPECT_FALSE(dialog && dialog->isVisible());

    // The user's own program runs the games from now on.
    launch_and_wait(1);
    // One run, started with the chosen path and not with the dosbox script in bin.
    ASSERT_EQ(platform.emulator_commands().size(), 1u);
    EXPECT_EQ(platform.emulator_commands().front().front(), own.string());
}

}  // namespace
}  // namespace tavrin
