/*
 * Drives the main window over libraries of a few named games and checks what a user would see:
 * rows and their colours, the selection, the search box, the context menu, the window's size and
 * the logo. Tests act by key, mouse or resize on the widgets of `app`, then read the result back
 * through rows(), shown_search() and the widgets themselves. Games enter the library in the order
 * a test names them, while the list sorts them by name, so a row number and a library index can
 * differ. A test that starts twice ends the first program with program.reset() and prepares files
 * in between. Messages the window shows are read from platform.messages.
 */
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>

#include "support/app_fixture.h"

namespace tavrin {
namespace {

using test::AppFixture;

// Adds to the fixture a quick way to make a library from names alone, and readers for what is
// drawn and not merely stored. The search box needs both kinds: its text and its placeholder are
// separate in Qt, and only the first may act as a query.
class MainWindow : public AppFixture {
protected:
    // The ids are g0, g1 and so on, so the number in an id is the game's library index. The games
    // share one folder path, which does for tests that look only at names and rows.
    void start_with_games(const std::vector<std::string>& names) {
        std::string json = "[";
        for (size_t i = 0; i < names.size(); ++i) {
            json += (i ? "," : "") + game_json("g" + std::to_string(i), names[i], (paths().GAMES_DIR / "g").string());
        }
        start(json + "]");
    }
    // Asks the model for the colour and does not look at pixels, so the highlight of a selected
    // row cannot hide it.
    QColor row_colour(int row) const {
        return app->listbox->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>();
    }
    // What the search box shows: its text, or the placeholder while empty.
    QString shown_search() const {
        // Gives an empty text when the placeholder is empty too, which is how a focused, empty box
        // is told from one that shows "Search games...".
        const QLineEdit* box = app->search_box;
        return box->text().isEmpty() ? box->placeholderText() : box->text();
    }
    // Whether the box as drawn holds any pixel of the colour.
    bool search_box_draws(const QString& colour) const {
        const QImage image = app->search_box->grab().toImage();
        // rgb() gives the colour at full opacity and the match is exact, so the blended edges of
        // letters do not count; at least one pixel must have the pure colour.
        const QRgb wanted = QColor(colour).rgb();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) == wanted) {
                    return true;
                }
            }
        }
        return false;
    }
    // The placeholder in MUTED, no text of the user's.
    void expect_placeholder_shown() const {
        // Checks the state and the drawing: the text is empty, the placeholder's grey is on
        // screen, and the darker colour of typed text is not.
        EXPECT_EQ(app->search_box->text(), "");
        EXPECT_EQ(shown_search(), "Search games...");
        EXPECT_TRUE(search_box_draws("#999999"));
        EXPECT_FALSE(search_box_draws("#1a1a1a"));
    }
};

TEST_F(MainWindow, StartsWithTheWindowsFixedShape) {
    start();
    EXPECT_EQ(app->root()->windowTitle(), "Tavrin");
    EXPECT_GE(app->root()->minimumWidth(), 520);
    EXPECT_LE(app->root()->minimumHeight(), 600);
    for (QPushButton* b : {app->btn_launch, app->btn_add_zip, app->btn_add_cd, app->btn_controller, app->btn_remove}) {
        // A button narrower than its size hint would cut its label off.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    }
    expect_placeholder_shown();
    // The library is empty here, so there is nothing to launch.
    EXPECT_FALSE(app->btn_launch->isEnabled());
    const QStringList labels = {app->btn_launch->text(), app->btn_add_zip->text(), app->btn_add_cd->text(),
                                app->btn_controller->text(), app->btn_remove->text()};
    EXPECT_EQ(labels, (QStringList{"\u25b6  Launch", "\uff0b  Add Zip", "\U0001f4bf  Add CD",
                                   "\U0001f3ae  Controller", "\U0001f5d1  Remove"}));
}

TEST_F(MainWindow, FilterIgnoresCaseAndEndSpacesButNotInnerOnes) {
    start_with_games({"Doom", "Heretic", "DOOM II", "Duke Nukem"});
    EXPECT_EQ(rows().size(), 4);

    struct Case {
        QString typed;
        QStringList expected;
    };
    // "  DOO  " loses its outer spaces and its case and finds what "doo" finds. The space inside
    // "duke n" counts, so "dukenukem" finds nothing. The placeholder's own words, typed by hand,
    // filter nothing: the four games show, in name order.
    const Case cases[] = {
        {"doo", {"  Doom", "  DOOM II"}},
        {"  DOO  ", {"  Doom", "  DOOM II"}},
        {"duke n", {"  Duke Nukem"}},
        {"dukenukem", {}},
        {"Search games...", {"  Doom", "  DOOM II", "  Duke Nukem", "  Heretic"}},
    };
    for (const Case& c : cases) {
        app->search_box->setFocus();
        // Empties the box by keys, as a user would; without this a case would be typed after the
        // query of the one before.
        app->search_box->selectAll();
        QTest::keyClick(app->search_box, Qt::Key_Backspace);
        QTest::keyClicks(app->search_box, c.typed);
        EXPECT_EQ(rows(), c.expected) << c.typed.toStdString();
    }
}

TEST_F(MainWindow, RowColoursStartAgainAfterAFilter) {
    start_with_games({"Heretic", "Doom", "Hexen", "DOOM II"});
    EXPECT_EQ(row_colour(0), QColor("#ffffff"));
    EXPECT_EQ(row_colour(1), QColor("#f7f7f7"));
    type_in_search("doom");
    ASSERT_EQ(rows(), (QStringList{"  Doom", "  DOOM II"}));
    // The colour belongs to the position shown, not to the game: the first row left is white and
    // the second grey.
    EXPECT_EQ(row_colour(0), QColor("#ffffff"));
    EXPECT_EQ(row_colour(1), QColor("#f7f7f7"));
}

// The window fits a small screen with its panel: it opens within the screen,
// and however short it is made, the list gives up its rows before any
// button leaves the window.
TEST_F(MainWindow, FitsASmallScreenWithEveryButtonInside) {
    start_with_games({"Doom"});
    QWidget* window = app->root();
    const QRect room = window->screen()->availableGeometry();
    EXPECT_LE(window->minimumHeight(), 600);
    // Maps each button's corner into the window's coordinates, since a widget's own position is
    // relative to its parent. The whole rectangle must lie inside, so a button cut at an edge
    // fails as well.
    const auto buttons_inside = [&] {
        for (QPushButton* b :
             {app->btn_launch, app->btn_add_zip, app->btn_add_cd, app->btn_controller, app->btn_remove}) {
            if (!window->rect().contains(QRect(b->mapTo(window, QPoint(0, 0)), b->size()))) {
                return false;
            }
        }
        return true;
    };
    EXPECT_LE(window->frameGeometry().height(), room.height());
    EXPECT_TRUE(room.contains(window->geometry()));
    EXPECT_TRUE(buttons_inside());
    window->resize(window->width(), window->minimumHeight());
    // A resize may take effect only once events have run, so the size and the buttons are waited
    // for together.
    EXPECT_TRUE(test::wait_until([&] { return window->height() == window->minimumHeight() && buttons_inside(); }));
}

// The place and size the window was left at come back at the next start;
// a memory of them that cannot be read is none, and the window opens as
// at a first start.
TEST_F(MainWindow, ComesBackWhereItWasLeftAndABrokenMemoryIsNone) {
    start_with_games({"Doom"});
    // The size of a first start, kept because a broken memory must lead back to exactly this.
    const QSize first = app->root()->size();
    // Differs from the first size in width, so coming back at the default cannot pass for
    // remembering.
    const QSize left(first.width() + 40, app->root()->minimumHeight() + 30);
    app->root()->resize(left);
    ASSERT_TRUE(test::wait_until([&] { return app->root()->size() == left; }));
    app->root()->close();
    // Closing the window is what must have written the file; the program object still exists at
    // this point.
    ASSERT_TRUE(std::filesystem::exists(paths().WINDOW_FILE));
    program.reset();
    start_with_games({"Doom"});
    EXPECT_EQ(app->root()->size(), left);

    // Nothing at all, JSON cut short, the wrong outer type, a number, a text that holds no
    // geometry, and bytes that are no JSON. None of them may stop the start or hide the library.
    for (const char* broken :
         {"", "{", "[1, 2]", "{\"geometry\": 5}", "{\"geometry\": \"not a geometry\"}", "\x01\x02 garbage"}) {
        SCOPED_TRACE(broken);
        program.reset();
        test::write_file(paths().WINDOW_FILE, broken);
        start_with_games({"Doom"});
        EXPECT_EQ(app->root()->size(), first);
        EXPECT_EQ(rows(), QStringList{"  Doom"});
    }
}

// Whenever the list shows rows, one is selected and current, so Return,
// F2 and Delete work at once: the first row at the start and when the game
// selected before no longer shows, else that game.
TEST_F(MainWindow, EveryRebuildLeavesARowSelectedAndCurrent) {
    start_with_games({"Doom", "Heretic", "Hexen"});
    // Besides naming the game, each call checks that the current row and the selected row agree
    // and that Launch is enabled exactly when a game is selected. With no rows both indexes are
    // invalid and give -1, so the comparison still holds.
    const auto selected = [this] {
        const Entry entry = app->selected_entry();
        EXPECT_EQ(app->listbox->currentIndex().row(), app->listbox->selectionModel()->selectedRows().value(0).row());
        EXPECT_EQ(app->btn_launch->isEnabled(), entry != nullptr);
        return entry ? entry_name(*entry) : std::string("(none)");
    };
    EXPECT_EQ(selected(), "Doom");

    click_row(2);
    EXPECT_EQ(selected(), "Hexen");
    type_in_search("he");
    EXPECT_EQ(rows(), (QStringList{"  Heretic", "  Hexen"}));
    EXPECT_EQ(selected(), "Hexen");
    // type_in_search() adds to what the box holds: "he" becomes "her", which Hexen does not match,
    // and then "herzzz", which no game does.
    type_in_search("r");
    EXPECT_EQ(selected(), "Heretic") << "the game selected before is gone: the first row";
    type_in_search("zzz");
    EXPECT_EQ(selected(), "(none)");

    app->refresh_list();  // as after an import: every game
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(selected(), "Doom");
    // The rebuild shows the whole library without touching the text, so for now the box and the
    // list disagree.
    EXPECT_EQ(app->search_box->text(), "herzzz");
}

TEST_F(MainWindow, SelectionMapsThroughTheFilterToTheLibraryIndex) {
    start_with_games({"Heretic", "Doom", "Hexen", "DOOM II"});
    type_in_search("doom");
    click_row(1);
    // The filter leaves Doom (library index 1) and DOOM II (index 3). Row 1 is DOOM II, so the
    // answer must be 3; the bare row number would name the wrong game.
    EXPECT_EQ(app->selected_index(), 3u);
}

TEST_F(MainWindow, RightClickOnARowSelectsItAloneAndOpensTheMenu) {
    start_with_games({"Doom", "Heretic"});
    // Selects the other row first, so the right click has to move the selection and not merely
    // find it there.
    click_row(0);
    right_click_row(1);
    EXPECT_EQ(app->selected_index(), 1u);
    EXPECT_TRUE(app->btn_launch->isEnabled());
    ASSERT_TRUE(app->context_menu);
    QStringList items;
    for (QAction* a : app->context_menu->actions()) {
        // Separators have no text of their own to compare, so "-" marks their places in the
        // expected list.
        items << (a->isSeparator() ? "-" : a->text());
    }
    EXPECT_EQ(items, (QStringList{"\u270f  Rename", "\u2699  Game Settings", "\U0001f504  Change EXE",
                                  "\U0001f6e0  Run Set-up", "\U0001f4c2  Open Game Folder", "-", "\U0001f5d1  Remove", "-",
                                  "\U0001f527  Preferences"}));
    // An open popup takes mouse and keyboard input, so it is closed before the test ends.
    app->context_menu->close();
}

TEST_F(MainWindow, RightClickBelowTheLastRowShowsNothingAndKeepsTheSelection) {
    start_with_games({"Doom"});
    click_row(0);
    // Five pixels above the lower edge of the list, well under its single row.
    QTest::mouseClick(app->listbox->viewport(), Qt::RightButton, {},
                      QPoint(20, app->listbox->viewport()->height() - 5));
    EXPECT_FALSE(app->context_menu);
    EXPECT_EQ(app->selected_index(), 0u);
}

TEST_F(MainWindow, EscapeShowsEveryGameWithThePlaceholderAndKeepsTheFocus) {
    start_with_games({"Doom", "Heretic"});
    type_in_search("her");
    EXPECT_TRUE(search_box_draws("#1a1a1a"));
    ASSERT_EQ(rows().size(), 1);

    QTest::keyClick(app->search_box, Qt::Key_Escape);
    EXPECT_EQ(rows().size(), 2);
    // The box still has the focus, yet the placeholder shows. That is particular to Escape: a box
    // the user empties by hand shows nothing while focused, as the end of this test checks.
    expect_placeholder_shown();
    EXPECT_TRUE(app->search_box->hasFocus());

    // The next key starts a new query instead of adding to the placeholder.
    QTest::keyClicks(app->search_box, "do");
    EXPECT_EQ(shown_search(), "do");
    EXPECT_EQ(rows(), QStringList{"  Doom"});
    // Emptied again by the user, the focused box shows nothing.
    QTest::keyClick(app->search_box, Qt::Key_Backspace);
    QTest::keyClick(app->search_box, Qt::Key_Backspace);
    EXPECT_EQ(shown_search(), "");
    EXPECT_EQ(rows().size(), 2);
}

// Every way of editing the box after Escape starts from an empty box: the
// placeholder is never part of the query.
TEST_F(MainWindow, EditsAfterEscapeNeverFilterByThePlaceholder) {
    start_with_games({"Doom", "Heretic", "Hexen"});
    struct Case {
        const char* edit;
        std::function<void(QLineEdit*)> apply;
        QString shown;
        QStringList expected;
    };
    // Backspace and Delete have nothing to remove, so the placeholder stays. The other edits must
    // give just their own text, wherever the cursor was.
    const Case cases[] = {
        {"Backspace", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Backspace); }, "Search games...",
         {"  Doom", "  Heretic", "  Hexen"}},
        {"Delete", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Delete); }, "Search games...",
         {"  Doom", "  Heretic", "  Hexen"}},
        {"Home, then a key",
         [](QLineEdit* box) {
             QTest::keyClick(box, Qt::Key_Home);
             QTest::keyClicks(box, "h");
         },
         "h", {"  Heretic", "  Hexen"}},
        {"paste",
         [](QLineEdit* box) {
             QApplication::clipboard()->setText(QStringLiteral("he"));
             QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
         },
         "he", {"  Heretic", "  Hexen"}},
        {"input method",
         [](QLineEdit* box) {
             // Composing text is shown but is not part of text() yet. The second event commits
             // "do" and, having no composing text itself, ends the composition.
             QInputMethodEvent compose(QStringLiteral("d"), {});
             QApplication::sendEvent(box, &compose);
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("do"));
             QApplication::sendEvent(box, &commit);
         },
         "do", {"  Doom"}},
    };
    for (const Case& c : cases) {
        // "x" leaves only Hexen, so three rows after Escape prove that the filter was really
        // lifted.
        type_in_search("x");
        QTest::keyClick(app->search_box, Qt::Key_Escape);
        ASSERT_EQ(rows().size(), 3) << c.edit;
        c.apply(app->search_box);
        EXPECT_EQ(shown_search(), c.shown) << c.edit;
        EXPECT_EQ(rows(), c.expected) << c.edit;
    }
}

TEST_F(MainWindow, PlaceholderComesBackWhenTheEmptyBoxLosesFocus) {
    start_with_games({"Doom", "Heretic"});
    // Row 1 and not the first, so a selection that fell back to the default would show up as index
    // 0.
    click_row(1);
    app->search_box->setFocus();
    EXPECT_EQ(shown_search(), "");
    app->listbox->setFocus();
    expect_placeholder_shown();
    // The placeholder's coming and going is no edit: the list keeps its
    // selection.
    EXPECT_EQ(app->selected_index(), 1u);
    EXPECT_TRUE(app->btn_launch->isEnabled());
}

TEST_F(MainWindow, EmptyLibraryOffersNothingToActOn) {
    start();
    EXPECT_TRUE(rows().isEmpty());
    QTest::mouseClick(app->listbox->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_FALSE(app->context_menu);
    QTest::mouseClick(app->btn_remove, Qt::LeftButton);
    // Remove without a game does nothing, silently. The count of one after the Controller click
    // confirms that the message there is the only one.
    EXPECT_TRUE(platform.messages.empty());
    QTest::mouseClick(app->btn_controller, Qt::LeftButton);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].kind, "info");
    EXPECT_EQ(platform.messages[0].title, "Select a Game");
    EXPECT_EQ(platform.messages[0].text, "Select a game from the list first, then click Controller.");
}

TEST_F(MainWindow, LogoIsShrunkToFitOrKeptOrReplacedByText) {
    struct Case {
        QSize image;
        QSize shown;
    };
    // The sizes fit a box 200 wide and 160 high with the proportions kept. 400x400 is held by the
    // height: 160/400 gives 160x160. 800x200 is held by the width: 200/800 gives 200x50. 100x60
    // already fits and is not enlarged.
    for (const Case& c : {Case{{400, 400}, {160, 160}}, Case{{800, 200}, {200, 50}}, Case{{100, 60}, {100, 60}}}) {
        QImage img(c.image, QImage::Format_ARGB32);
        img.fill(QColor(10, 20, 30, 128));
        ASSERT_TRUE(img.save(QString::fromStdString(paths().LOGO_FILE.string())));
        start();
        EXPECT_EQ(app->logo_img.size(), c.shown);
        EXPECT_EQ(app->logo_label->pixmap().size(), c.shown);
        program.reset();
    }
    std::filesystem::remove(paths().LOGO_FILE);
    // With the logo gone and the icon file unreadable there is no picture to show, so the name
    // must appear as text.
    test::write_file(paths().ICON_FILE, "not an icon");
    start();
    EXPECT_TRUE(app->logo_img.isNull());
    EXPECT_EQ(app->logo_label->text(), "Tavrin");
    EXPECT_TRUE(app->logo_label->font().bold());
    EXPECT_EQ(app->logo_label->font().pointSize(), 28);
}

}  // namespace
}  // namespace tavrin
