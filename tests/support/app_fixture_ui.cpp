/*
 * Drives the main window as a user would, over a temporary base folder. start can seed the library
 * file before it builds the program and shows the window; the row and search helpers then send
 * simulated mouse and key events. Those helpers go through app, which stays null until start has
 * run.
 */
#include "support/app_fixture.h"

#include <cstdlib>

#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace tavrin::test {

Paths AppFixture::paths() const { return make_paths(dir.path(), dir.path()); }

void AppFixture::start(const std::string& library_json) {
    if (!library_json.empty()) {
        write_file(paths().LIBRARY_FILE, library_json);
    }
    program = std::make_unique<Program>(paths(), platform);
    app = program->window.get();
    app->root()->show();
    app->root()->activateWindow();
    // A failed ASSERT returns from start alone, so the calling function carries on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app->root()));
}

std::string AppFixture::game_json(const std::string& id, const std::string& name, const std::string& folder) {
    Json e = Json::object();
    e["id"] = id;
    e["name"] = name;
    e["archive_name"] = id + ".zip";
    e["extracted_path"] = folder;
    e["exe_path"] = "";
    return e.dump();
}

void AppFixture::use_real_dosbox() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // copy_file with no options throws when the target exists, so a second call in one test fails.
    std::filesystem::copy_file(std::filesystem::path(TAVRIN_SOURCE_DIR) / "assets" / "dosbox.conf",
                               paths().DOSBOX_CONF);
}

QStringList AppFixture::rows() const {
    QStringList out;
    const QAbstractItemModel* model = app->listbox->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        out << model->index(i, 0).data().toString();
    }
    return out;
}

void AppFixture::click_row(int row) {
    QListView* list = app->listbox;
    // The rectangle is in viewport coordinates, hence the click on the viewport; the row must
    // exist and be scrolled into view.
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

void AppFixture::right_click_row(int row) {
    QListView* list = app->listbox;
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rect.center());
}

void AppFixture::type_in_search(const QString& text) {
    app->search_box->setFocus();
    QTest::keyClicks(app->search_box, text);
}

}  // namespace tavrin::test
