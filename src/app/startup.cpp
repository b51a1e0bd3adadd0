#include "app/startup.h"

#include <QWidget>

namespace tavrin {

std::unique_ptr<App> start_app(const std::optional<Paths>& paths, ui::Platform& platform) {
    if (!paths) {
        platform.show_error(nullptr, QStringLiteral("Tavrin"), QString::fromUtf8(NO_PROGRAM_FOLDER_MESSAGE));
        return nullptr;
    }
    auto app = std::make_unique<App>(*paths, platform);
    app->root()->show();
    return app;
}

}  // namespace tavrin
