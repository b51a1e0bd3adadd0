// The program's start-up as a user meets it, for the start-up benchmark: a
// fresh process brings up Qt, builds the main window (with the program's own
// logo and icon) over the library in the given folder, shows it filled and
// ends. Exits 0 when the window holds the expected number of games.
#include <QApplication>

#include <cstdlib>
#include <string>

#include "app/startup.h"
#include "common/huge_page_heap.h"
#include "ui/qt_platform.h"
#include "ui/style.h"

int main(int argc, char** argv) {
    tavrin::back_heap_with_huge_pages();
    if (argc != 3) {
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const size_t expected = std::stoul(argv[2]);
    int qt_argc = 1;
    QApplication qt_app(qt_argc, argv);
    tavrin::ui::install_app_style(qt_app);
    tavrin::ui::QtPlatform platform;
    const tavrin::Started started = tavrin::start_app({tavrin::make_paths(folder, PROGRAM_ASSETS), {}}, {}, platform);
    QApplication::processEvents();
    if (!started.program) {
        return 1;
    }
    // As the program ends.
    started.program->leave_library_to_exit();
    return started.program->library.games().size() == expected ? 0 : 1;
}
