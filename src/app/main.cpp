#include <QApplication>

#include "app/startup.h"
#include "common/build_layout.h"
#include "common/huge_page_heap.h"
#include "ui/qt_platform.h"
#include "ui/style.h"

int main(int argc, char** argv) {
    tavrin::back_heap_with_huge_pages();
    QApplication qt_app(argc, argv);
    // The desktop entry the window belongs to, for its icon and name in the
    // task bar.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tavrin.Tavrin"));
    tavrin::ui::install_app_style(qt_app);
    tavrin::ui::QtPlatform platform;

    // Archives and folders to import (the toolkit has taken its own options
    // out), absolute: a window already open elsewhere may take them.
    std::vector<std::filesystem::path> given;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(argv[i], ec);
        given.push_back(ec ? std::filesystem::path(argv[i]) : path);
    }

    const tavrin::Started started =
        tavrin::start_app(tavrin::paths_for_executable(tavrin::this_build_layout()), given, platform);
    if (!started.program) {
        return started.exit_code;
    }
    const int code = QApplication::exec();
    started.program->leave_library_to_exit();
    return code;
}
