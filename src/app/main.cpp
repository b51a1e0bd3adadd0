#include <QApplication>

#include "app/startup.h"
#include "common/huge_page_heap.h"
#include "ui/qt_platform.h"
#include "ui/style.h"

int main(int argc, char** argv) {
    tavrin::back_heap_with_huge_pages();
    QApplication qt_app(argc, argv);
    tavrin::ui::install_app_style(qt_app);
    tavrin::ui::QtPlatform platform;
    const std::unique_ptr<tavrin::App> app = tavrin::start_app(tavrin::paths_for_executable(), platform);
    if (!app) {
        return 1;
    }
    return QApplication::exec();
}
