// How the main window shows the library: its order, chosen and remembered.
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "support/app_fixture.h"

namespace tavrin {
namespace {

using test::read_file;
using test::write_file;

// Each test starts the real window over a small library, drives it through its widgets and
// compares what rows() gives. The sort box is worked by choose_sort() alone, so a pick passes
// through the same signals as a user's. A test that needs a second start ends the first program
// with program.reset().
class LibraryView : public test::AppFixture {
protected:
    // A library in no order of any key: names, days added and runs mixed.
    void start_mixed() {
        // Takes the entry game_json makes and lays the dates over it. An empty `played` writes no
        // last_played at all, which is how "alpha 10" becomes the game never played.
        const auto game = [this](const char* id, const char* name, const char* added, const char* played) {
            Json e = Json::parse(game_json(id, name, (paths().GAMES_DIR / id).string()));
            e["date_added"] = added;
            if (played[0] != '\0') {
                e["last_played"] = played;
            }
            return e.dump();
        };
        // Zork and Alpha 2 share an added date on purpose. Zork stands first in the file, so by
        // Date Added the tie must be turned round: Beta (February), Alpha 2, Zork, then alpha 10
        // (December). The two plays on 1 March differ only in the hour, so the time has to count
        // as well as the day.
        start("[" + game("zork", "Zork", "2024-01-05", "2024-03-01T10:00:00") + "," +
              game("a10", "alpha 10", "2023-12-01", "") + "," +
              game("a2", "Alpha 2", "2024-01-05", "2024-03-02T09:00:00") + "," +
              game("beta", "Beta", "2024-02-01", "2024-03-01T11:00:00") + "]");
    }
    // Picks an order in the sort box as the user does, by keyboard.
    void choose_sort(const QString& label) {
        QComboBox* box = app->sort_box;
        box->setFocus();
        // Goes down first, to the label or the last entry; if the label lies above the starting
        // point, the second loop climbs back to it. The index bounds end both loops when the box
        // has no such label, and the check at the end then fails. That check returns from this
        // helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        while (box->currentText() != label && box->currentIndex() + 1 < box->count()) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        while (box->currentText() != label && box->currentIndex() > 0) {
            QTest::keyClick(box, Qt::Key_Up);
        }
        ASSERT_EQ(box->currentText(), label);
    }
};

TEST_F(LibraryView, SortsByEachKeyAndLeavesTheLibraryFileInItsOrder) {
    start_mixed();
    // Read after the start, so the comparison at the end covers just what sorting, filtering and
    // selecting did to the file.
    const std::string file = read_file(paths().LIBRARY_FILE);
    EXPECT_EQ(app->sort_box->currentText(), "Name") << "a new user's list is by name";
    const struct {
        const char* label;
        QStringList rows;
    } cases[] = {
        {"Last Played", {"  Alpha 2", "  Beta", "  Zork", "  alpha 10"}},  // never played last
        {"Date Added", {"  Beta", "  Alpha 2", "  Zork", "  alpha 10"}},   // on one day, the later added first
        {"Name", {"  Alpha 2", "  alpha 10", "  Beta", "  Zork"}},         // case aside, 2 before 10
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(choose_sort(c.label));
        EXPECT_EQ(rows(), c.rows) << c.label;
    }
    // The order stays while the list is filtered, and the selected game stays selected.
    ASSERT_NO_FATAL_FAILURE(choose_sort("Last Played"));
    // Leaves out Zork, the one name without an "a". Beta is then row 1 by last play and row 2 by
    // name, so a selection kept by row number would end on "alpha 10" instead.
    type_in_search("a");
    EXPECT_EQ(rows(), (QStringList{"  Alpha 2", "  Beta", "  alpha 10"}));
    click_row(1);
    ASSERT_NO_FATAL_FAILURE(choose_sort("Name"));
    EXPECT_EQ(rows(), (QStringList{"  Alpha 2", "  alpha 10", "  Beta"}));
    ASSERT_TRUE(app->selected_entry());
    EXPECT_EQ(entry_name(*app->selected_entry()), "Beta");
    EXPECT_EQ(read_file(paths().LIBRARY_FILE), file) << "sorting changes only what the list shows";
}

TEST_F(LibraryView, TheChosenOrderIsRememberedAndABrokenStateFileGivesTheDefault) {
    start_mixed();
    ASSERT_NO_FATAL_FAILURE(choose_sort("Date Added"));
    // Read while the program still runs: the choice must reach the file when it is made, not only
    // when the window closes. The file holds a key, "date_added", and not the label shown in the
    // box.
    EXPECT_EQ(Json::parse(read_file(paths().WINDOW_FILE))["sort"], "date_added");
    program.reset();
    // Given no library text, start() opens the library start_mixed() left behind, as the rows
    // below show.
    start();
    EXPECT_EQ(app->sort_box->currentText(), "Date Added");
    EXPECT_EQ(rows(), (QStringList{"  Beta", "  Alpha 2", "  Zork", "  alpha 10"}));

    // Four ways to be unusable: JSON cut short, an array where an object belongs, a key no order
    // has, and a number in place of a text. The old program is gone before the file is written, so
    // nothing it might still save can replace the broken text.
    for (const char* broken : {"{\"sort\": ", "[1, 2]", "{\"sort\": \"price\"}", "{\"sort\": 3}"}) {
        program.reset();
        write_file(paths().WINDOW_FILE, broken);
        start();
        EXPECT_EQ(app->sort_box->currentText(), "Name") << broken;
        EXPECT_EQ(rows(), (QStringList{"  Alpha 2", "  alpha 10", "  Beta", "  Zork"})) << broken;
    }
    // The order joins what the file remembers of the window.
    ASSERT_NO_FATAL_FAILURE(choose_sort("Last Played"));
    // The file last held only {"sort": 3}. Saving a new order must therefore bring the window's
    // geometry along, not just change the one value.
    const Json state = Json::parse(read_file(paths().WINDOW_FILE));
    EXPECT_EQ(state["sort"], "last_played");
    EXPECT_TRUE(state.contains("geometry"));
}

TEST_F(LibraryView, HelpAboutNamesTheProgramItsVersionAndWhereItsFilesAre) {
    start();
    QAction* about = nullptr;
    for (QAction* menu : app->menu_bar->actions()) {
        // Entries are found by their exact text, with the "&" that marks the access key. Without a
        // match `about` stays null and the check after the loop stops the test before the trigger.
        if (menu->text() == "&Help") {
            for (QAction* item : menu->menu()->actions()) {
                about = item->text() == "&About Tavrin" ? item : about;
            }
        }
    }
    ASSERT_NE(about, nullptr);
    about->trigger();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "info");
    EXPECT_EQ(platform.messages[0].title, "About Tavrin");
    const QString text = platform.messages[0].text;
    // The line break right after the version makes it the end of the first line, so a longer
    // version string would not match.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tavrin " TAVRIN_VERSION "\n"))) << text.toStdString();
    const auto shown = [](const std::filesystem::path& p) { return QString::fromStdString(p.string()); };
    for (const QString& line :
         {"  your library: " + shown(paths().LIBRARY_FILE), "  the games it unpacked: " + shown(paths().GAMES_DIR),
          "Games database in use: " + shown(paths().EXODOS_FILE),
          "The program's own files: " + shown(paths().ASSET_DIR)}) {
        // Compares whole lines, leading spaces included; a path that merely appears inside another
        // line does not count.
        EXPECT_TRUE(text.split('\n').contains(line)) << line.toStdString() << "\n" << text.toStdString();
    }
}

TEST_F(LibraryView, CtrlQClosesTheWindow) {
    start();
    // Sent to the list, not to the window, so the command has to work from the widget a user is
    // in.
    QTest::keyClick(app->listbox, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(app->root()->isVisible());
}

// The details of the current game, with its latest screenshot or, without
// one, its title in the picture's place; Open Game Folder shows its folder.
TEST_F(LibraryView, DetailsShowTheCurrentGameWithAndWithoutAScreenshot) {
    namespace fs = std::filesystem;
    const fs::path doom = paths().GAMES_DIR / "doom";
    Json a = Json::parse(game_json("doom", "Doom", doom.string()));
    // Stored with a slash but shown as a DOS path on C:. The 3900 seconds further down are 65
    // minutes, shown as "1 h 05 min".
    a["exe_path"] = "DOOM/DOOM.EXE";
    a["archive_path"] = "/archives/doom.zip";
    a["date_added"] = "2024-01-05";
    a["cycles"] = "max";
    a["memsize"] = 32;
    a["xms"] = false;
    a["last_played"] = "2024-03-01T10:05:00";
    a["time_played"] = 3900;
    // A CD game outside the games folder. Cycles, memory and play times are not set here, so the
    // panel must show 3000, 16 MB and "Never played"; the program is on the disc and so appears
    // under D:.
    const fs::path wc3 = dir / "cds" / "wc3";
    fs::create_directories(wc3);
    Json b = Json::parse(game_json("wc3", "Wing Commander III", wc3.string()));
    b["archive_name"] = "wc3";
    b["cd_isos"] = {(wc3 / "disc1.iso").string()};
    b["cd_mount"] = true;
    b["cd_exe"] = "\\WC3\\WC3.EXE";
    b["exe_args"] = "-nosound";
    // One flat colour, so a pixel of the picture is still blue after the panel has scaled it.
    QImage shot(320, 200, QImage::Format_RGB32);
    shot.fill(Qt::blue);
    ASSERT_TRUE(fs::create_directories(doom / "captures"));
    ASSERT_TRUE(shot.save(QString::fromStdString((doom / "captures" / "doom_000.png").string())));
    start("[" + a.dump() + "," + b.dump() + "]");
    EXPECT_LE(app->root()->layout()->minimumSize().height(), 600) << "the window still fits a small screen";

    // The first game is current from the start.
    ui::DetailsPanel& details = *app->details;
    EXPECT_EQ(details.title->text(), "Doom");
    EXPECT_EQ(details.lines->text(),
              QString::fromStdString("Program: C:\\DOOM\\DOOM.EXE\nFolder: " + doom.string() +
                                     "\nFrom the archive /archives/doom.zip \u00b7 Added 2024-01-05\n"
                                     "Last played 2024-03-01 10:05, 1 h 05 min in all\n"
                                     "Cycles max, 32 MB, XMS off, EMS on \u00b7 DOSBox: dosbox"));
    EXPECT_EQ(details.shown_screenshot, doom / "captures" / "doom_000.png");
    ASSERT_FALSE(details.picture->pixmap().isNull());
    EXPECT_EQ(details.picture->pixmap().toImage().pixelColor(10, 10), QColor(Qt::blue));
    QTest::mouseClick(details.btn_open_folder, Qt::LeftButton);
    EXPECT_EQ(platform.opened_folders, std::vector<fs::path>{doom});

    click_row(1);
    EXPECT_EQ(details.title->text(), "Wing Commander III");
    // The first game's screenshot must be dropped, not left beside the second game's text.
    EXPECT_TRUE(details.shown_screenshot.empty());
    EXPECT_TRUE(details.picture->pixmap().isNull());
    EXPECT_EQ(details.picture->text(), "Wing Commander III");
    EXPECT_EQ(details.lines->text(),
              QString::fromStdString("Program: D:\\WC3\\WC3.EXE -nosound\nFolder: " + wc3.string() +
                                     "\nAdded as a folder\nNever played\n"
                                     "Cycles 3000, 16 MB, XMS on, EMS on \u00b7 DOSBox: dosbox"));

    // The menu's entry and its key do the same; a folder gone is said so.
    fs::remove_all(wc3);
    // The game is still current although its folder is gone. The one folder counted below is
    // Doom's from the earlier click, so nothing new was opened.
    QTest::keyClick(app->listbox, Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Folder Not Found");
    EXPECT_EQ(platform.opened_folders.size(), 1u);

    program.reset();
    start("[]");
    EXPECT_EQ(app->details->lines->text(), "Select a game to see its details.");
    EXPECT_FALSE(app->details->btn_open_folder->isVisible());
}

}  // namespace
}  // namespace tavrin
