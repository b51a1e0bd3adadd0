#include "app/startup.h"

#include <QWidget>

#include "launch/emulator_run.h"

namespace tavrin {

std::unique_ptr<App> start_app(const std::optional<Paths>& paths, ui::Platform& platform) {
    if (!paths) {
        platform.show_error(nullptr, QStringLiteral("Tavrin"), QString::fromUtf8(NO_PROGRAM_FOLDER_MESSAGE));
        return nullptr;
    }
    // A run cut short when the program was last killed has files to remove
    // and perhaps the default mapper file to put back.
    clean_up_left_behind_runs(paths->RUNS_DIR);
    auto app = std::make_unique<App>(*paths, platform);
    app->root()->show();
    return app;
}

}  // namespace tavrin
