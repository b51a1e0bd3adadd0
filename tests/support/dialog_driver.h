#pragma once

#include <QString>
#include <QWidget>
#include <Qt>

class QAbstractItemView;
class QPushButton;

namespace tavrin::test {

// Drives an open dialog as a user would: keys go to whatever has the
// keyboard focus, so a test also shows where the focus is.

// Waits until `dialog` is the active window holding the keyboard focus;
// true when it became so.
bool wait_active(QWidget* dialog);
void press_key(Qt::Key key);
void type_text(const QString& text);

// The dialog's button with that label, or null.
QPushButton* button(QWidget* dialog, const QString& label);
void double_click_row(QAbstractItemView* list, int row, Qt::MouseButton mouse_button);

// The open dialog of that class among the window's children, or null.
template <typename Dialog>
Dialog* open_dialog(const QWidget* window) {
    for (Dialog* d : window->findChildren<Dialog*>()) {
        if (d->isVisible()) {
            return d;
        }
    }
    return nullptr;
}

// Lets closed dialogs (deleted on close) go away.
void delete_closed_windows();

}  // namespace tavrin::test
