#pragma once

#include <memory>
#include <string>

#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/program.h"
#include "window/app.h"
#include "support/dialog_driver.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace tavrin::test {

// The dialog of that kind open over the main window, or null.
template <typename Dialog>
Dialog* open_dialog(const App& app) {
    return open_dialog<Dialog>(app.root());
}

// A main window over a fresh base folder (BASE_DIR and ASSET_DIR alike) with
// a scripted platform.
class AppFixture : public ::testing::Test {
protected:
    TempDir dir;
    ScriptedPlatform platform;
    std::unique_ptr<Program> program;
    App* app = nullptr;  // the program's window

    const Library& library() const { return program->library.games(); }
    LibraryCommands& edits() const { return *program->library_commands; }

    Paths paths() const;
    // Writes the library file, then builds the program and its window that loads it.
    void start(const std::string& library_json = {});
    // A library entry for a game folder (created on disc) inside GAMES_DIR.
    static std::string game_json(const std::string& id, const std::string& name, const std::string& folder);

    // Lets the emulator found on PATH run headless, with the program's own
    // DOSBox settings.
    void use_real_dosbox();

    QStringList rows() const;
    void click_row(int row);
    void right_click_row(int row);
    void type_in_search(const QString& text);
};

}  // namespace tavrin::test
