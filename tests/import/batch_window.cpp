// A main window over the base folder given first that imports the archives
// given after it as one batch. Each time the list is rebuilt it prints the
// ids the library holds on one line, so a test that kills it knows which
// games had joined (and been saved, which comes before the rebuild).
#include <QApplication>
#include <cstdio>

#include "app/app.h"
#include "support/scripted_platform.h"

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: batch_window BASE_DIR ARCHIVE...\n");
        return 2;
    }
    tavrin::test::ScriptedPlatform platform;
    platform.answers.push_back(tavrin::ui::Answer::Yes);  // the batch's confirmation
    tavrin::App app(tavrin::make_paths(argv[1], argv[1]), platform);
    QObject::connect(app.list_model, &QAbstractItemModel::modelReset, [&app] {
        std::string line;
        for (const tavrin::Entry& e : app.library) {
            line += tavrin::entry_id(*e) + " ";
        }
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    });
    app._import_dropped(std::vector<std::filesystem::path>(argv + 2, argv + argc));
    return qt.exec();
}
