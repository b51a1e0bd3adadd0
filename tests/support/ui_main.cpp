// The window tests share one QApplication on the offscreen platform, styled
// as the program styles itself.
#include <QApplication>
#include <gtest/gtest.h>

#include "ui/style.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavrin::ui::install_app_style(app);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
