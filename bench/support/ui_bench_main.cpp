// The main of every window benchmark: the windows on Qt's offscreen
// platform, styled as the program styles them.
#include <QApplication>
#include <benchmark/benchmark.h>

#include "ui/style.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavrin::ui::install_app_style(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
