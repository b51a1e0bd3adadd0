// The real message boxes: which button Return presses.
#include "ui/qt_platform.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tavrin::ui {
namespace {

// Presses Return in the next message box that opens, as a user would who
// meant to type somewhere else.
class ReturnInNextBox {
public:
    ReturnInNextBox() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                poll_.stop();
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        poll_.start(0);
    }

private:
    QTimer poll_;
};

TEST(QtPlatform, ReturnPressesTheDefaultAnswerOfEachQuestion) {
    QtPlatform platform;
    for (Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
        ReturnInNextBox press;
        EXPECT_EQ(platform.ask_yes_no_cancel(nullptr, "Remove Game", "Delete?", answer), answer);
    }
    for (Answer answer : {Answer::Yes, Answer::No}) {
        ReturnInNextBox press;
        EXPECT_EQ(platform.ask_yes_no(nullptr, "Remove Game", "Remove?", answer), answer == Answer::Yes);
    }
}

}  // namespace
}  // namespace tavrin::ui
