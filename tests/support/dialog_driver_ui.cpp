#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "support/dialog_driver.h"

namespace tavrin::test {

bool wait_active(QWidget* dialog) {
    // Activations are delivered in turn (a closing menu hands the activation
    // back to the main window first): wait for the dialog's own to land.
    return QTest::qWaitFor([dialog] {
        const QWidget* focus = QApplication::focusWidget();
        return QApplication::activeWindow() == dialog && focus != nullptr && focus->window() == dialog;
    });
}

void press_key(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

void type_text(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }

QPushButton* button(QWidget* dialog, const QString& label) {
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        if (b->text() == label) {
            return b;
        }
    }
    return nullptr;
}

void double_click_row(QAbstractItemView* list, int row, Qt::MouseButton mouse_button) {
    // As a window system delivers it: the second press comes with the
    // double-click.
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QWidget* viewport = list->viewport();
    QTest::mouseClick(viewport, mouse_button, {}, at);
    QTest::mousePress(viewport, mouse_button, {}, at);
    QTest::mouseDClick(viewport, mouse_button, {}, at);
    QTest::mouseRelease(viewport, mouse_button, {}, at);
}

void delete_closed_windows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace tavrin::test
