#include <QApplication>
#include <QWidget>

#include "app/app.h"
#include "ui/qt_platform.h"
#include "ui/style.h"
#include "common/paths.h"

int main(int argc, char** argv) {
    QApplication qt_app(argc, argv);
    tavrin::ui::install_app_style(qt_app);
    tavrin::ui::QtPlatform platform;
    tavrin::App app(tavrin::paths_for_executable(), platform);
    app.root()->show();
    return QApplication::exec();
}
