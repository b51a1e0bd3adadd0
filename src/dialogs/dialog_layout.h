#pragma once

#include <QDialogButtonBox>
#include <QString>
#include <QStringList>
#include <functional>

class QDialog;
class QListWidget;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tavrin::ui {

// What sets one small dialog apart from the others: its window and the prompt
// at its top.
struct DialogShape {
    QString title;
    int width = 0;
    int height = 0;
    QString prompt;
    int space_above_prompt = 0;
    int space_below_prompt = 0;
    int prompt_wrap_width = 0;  // 0: the prompt keeps its own lines
};

// Makes `dialog` a dialog window of that shape and lays out its prompt, 16
// pixels from the side edges like everything under it. Returns the layout to
// add the input and the buttons to.
QVBoxLayout* dialog_layout(QDialog& dialog, const DialogShape& shape);

// The box for the row of buttons of a dialog styled by style_dialog, which
// takes no more width than they do. Its buttons stand from the left, 8
// pixels apart, in the order of their roles: the confirming one
// (AcceptRole), the others (ActionRole), the dismissing one (RejectRole).
// The desktop's own order of dialog buttons does not apply: every dialog of
// the program reads alike. The dismissing button rejects the dialog, as
// Escape does.
QDialogButtonBox* button_box(QDialog& dialog);

// Adds a Pill button to `box`. The confirming one is the dialog's default
// button, which Return presses unless another button has the focus: a button
// with the focus takes Return itself.
QPushButton* add_button(QDialogButtonBox& box, const QString& label, QDialogButtonBox::ButtonRole role);

// The box of a confirming button and a dismissing one.
QDialogButtonBox* dialog_buttons(QDialog& dialog, const QString& confirm_label, const QString& dismiss_label);

// A double-click of the left button on one of the rows of `list` calls
// `confirm`. Other buttons and the empty space below the rows do not,
// whatever the desktop's single-click activation setting.
void confirm_on_double_click(QListWidget& list, std::function<void()> confirm);

// A one-pixel line in BORDER across the width it is given.
QWidget* separator(QWidget* parent);

// Builds and opens a picker: the list of `rows` (each shown after two
// spaces) fills the space between the prompt and "▶  Launch" / "Cancel".
// Launch, which Return in the list presses, and a double-click of the left
// button on a row call `confirm`; Cancel and Escape only close. The first row
// starts selected with the keyboard focus, so Return at once takes it.
QListWidget* open_picker(QDialog& dialog, const DialogShape& shape, int list_points, const QStringList& rows,
                         std::function<void()> confirm);

// Ends a picker with the row selected in its list: accepts the dialog, which
// closes it, then hands the row to `confirm`. Without a selected row nothing
// happens and the picker stays open. Closing schedules the dialog's
// deletion, so `confirm` should hold copies of what it needs rather than
// reach into the dialog.
void accept_with_selected_row(QDialog& dialog, const QListWidget& list, const std::function<void(size_t)>& confirm);

}  // namespace tavrin::ui
