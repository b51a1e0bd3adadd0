#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QHBoxLayout;
class QListWidget;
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
// add the input and the button row to.
QVBoxLayout* dialog_layout(QWidget& dialog, const DialogShape& shape);

struct RowButton {
    QString label;
    std::function<void()> on_click;
};

// A row of buttons from the left, 8 pixels apart.
QHBoxLayout* button_row(QWidget& dialog, const std::vector<RowButton>& buttons);

// The confirming button at the left, then the dismissing one 8 pixels apart.
QHBoxLayout* dialog_buttons(QWidget& dialog, const QString& confirm_label, const QString& dismiss_label,
                            std::function<void()> on_confirm, std::function<void()> on_dismiss);

// Return in `list`, or a double-click of the left button on one of its rows,
// calls `confirm`. Other buttons and the empty space below the rows do not,
// whatever the desktop's single-click activation setting.
void confirm_on_return_and_double_click(QListWidget& list, std::function<void()> confirm);

// The keys every dialog answers when the control with the focus leaves them:
// Return presses the button that has the focus, or else calls `on_return`
// (what the dialog's default button does); Escape calls `on_escape` (what
// its Cancel does).
void answer_return_and_escape(QWidget& dialog, std::function<void()> on_return, std::function<void()> on_escape);

// A one-pixel line in BORDER across the width it is given.
QWidget* separator(QWidget* parent);

// Builds and opens a picker: the list of `rows` (each shown after two
// spaces) fills the space between the prompt and "▶  Launch" / "Cancel".
// Launch, Return and a double-click of the left button on a row call
// `confirm`; Cancel and Escape only close. The first row starts selected with the
// keyboard focus, so Return at once takes it.
QListWidget* open_picker(QWidget& dialog, const DialogShape& shape, int list_points, const QStringList& rows,
                         std::function<void()> confirm);

// Ends a picker with the row selected in its list: closes the window, then
// hands the row to `confirm`. Without a selected row nothing happens and the
// picker stays open. Closing schedules the dialog's deletion, so `confirm`
// should hold copies of what it needs rather than reach into the dialog.
void close_with_selected_row(QWidget& dialog, const QListWidget& list, const std::function<void(size_t)>& confirm);

}  // namespace tavrin::ui
