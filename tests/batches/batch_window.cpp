// A main window over the base folder given first that imports the archives
// given after it as one batch. Each time the library file changes it prints
// the ids the file holds on one line, so a test that kills it knows which
// games a save had covered. A line "close" on its input closes the window,
// with Yes to the question that closing during imports asks.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string_view>
#include <unistd.h>

#include "app/program.h"
#include "library/library_file.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: batch_window BASE_DIR ARCHIVE...\n");
        return 2;
    }
    tavrin::test::ScriptedPlatform platform;
    platform.answers.push_back(tavrin::ui::Answer::Yes);  // the batch's confirmation
    platform.answers.push_back(tavrin::ui::Answer::Yes);  // stop the imports and quit
    const tavrin::Paths paths = tavrin::make_paths(argv[1], argv[1]);
    tavrin::Program program(paths, platform);
    std::string printed;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&paths, &printed] {
        std::string line;
        for (const tavrin::Entry& e :
             tavrin::parse_library(tavrin::test::read_file(paths.LIBRARY_FILE)).value_or(tavrin::Library{})) {
            line += tavrin::entry_id(*e) + " ";
        }
        if (line != printed) {
            printed = line;
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
    });
    look.start(10);
    // Imports wait until the test says "go", which lets those waiting then
    // run; anything else closes the window.
    platform.hold_workers = true;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[64];
        const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
        if (got > 0 && std::string_view(buf, static_cast<size_t>(got)).starts_with("go")) {
            platform.release_workers();
            platform.hold_workers = true;
        } else if (got > 0 && program.window->root()->close()) {
            qt.quit();
        }
    });
    program.import_commands->import_paths(std::vector<std::filesystem::path>(argv + 2, argv + argc));
    return qt.exec();
}
