/*
 * Dialogs get their common parts here: the prompt at the top, a row of buttons, a list picker, and
 * the handling of Return, Escape and double-clicks. The keyboard and mouse rules sit in two event
 * filters, one on a list and its viewport, the other on the dialog window. A key reaches the
 * list's filter first and gets to the dialog's only if nothing on the way took it. open_picker
 * joins all the parts, and close_with_selected_row can turn the list's selection into a row number
 * for the caller.
 */
#include "dialogs/dialog_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/style.h"

namespace tavrin::ui {

namespace {

// Other buttons and the empty space below the rows do not confirm, whatever
// the desktop's single-click activation setting.
class ListConfirmKeys : public QObject {
public:
    // The list is the QObject parent, so it deletes the filter. Key presses arrive at the list but
    // mouse events at its viewport, hence the filter is installed on both.
    ListConfirmKeys(QListWidget& list, std::function<void()> confirm)
        : QObject(&list), list_(list), viewport_(list.viewport()), confirm_(std::move(confirm)) {
        list.installEventFilter(this);
        viewport_->installEventFilter(this);
    }

protected:
    // This filter lives as long as the list, so it also sees the events of
    // the list's own teardown: it touches the list only for a key press or a
    // double-click, which never come then.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &list_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                confirm_();
                // Taking the event keeps the same Return from travelling up to the dialog, where
                // DialogKeys would answer it a second time.
                return true;
            }
        }
        if (watched == viewport_ && event->type() == QEvent::MouseButtonDblClick) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The event was sent to the viewport, so its position is already in the coordinates
            // that itemAt expects. Below the last row itemAt gives null.
            QListWidgetItem* item = list_.itemAt(mouse->position().toPoint());
            if (mouse->button() == Qt::LeftButton && item != nullptr) {
                // The row is made current before confirming, so that a callback reading the list's
                // selection finds the row that was clicked.
                list_.setCurrentItem(item);
                confirm_();
                return true;
            }
        }
        return false;
    }

private:
    QListWidget& list_;
    // Kept as a pointer so that eventFilter can compare it with the watched object without calling
    // into the list during teardown.
    QWidget* viewport_;
    std::function<void()> confirm_;
};

// Sees the keys that reach the dialog window itself: those that the focused
// control (a list, an entry, a check box, a button) left to its window.
class DialogKeys : public QObject {
public:
    DialogKeys(QWidget& dialog, std::function<void()> on_return, std::function<void()> on_escape)
        : QObject(&dialog), dialog_(dialog), on_return_(std::move(on_return)), on_escape_(std::move(on_escape)) {
        dialog.installEventFilter(this);
    }

protected:
    // Only key presses are handled, which never come while the dialog is
    // torn down.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &dialog_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, so that one is masked out and the key
        // counts as plain. Combinations such as Shift+Return are left to others.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return false;
        }
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Return on a focused button presses that button, so Return on Cancel cancels
                // instead of running on_return_.
                if (auto* button = qobject_cast<QPushButton*>(dialog_.focusWidget())) {
                    button->click();
                } else {
                    on_return_();
                }
                return true;
            case Qt::Key_Escape:
                on_escape_();
                return true;
            default:
                return false;
        }
    }

private:
    QWidget& dialog_;
    std::function<void()> on_return_;
    std::function<void()> on_escape_;
};

}  // namespace

// The filter makes itself a child of the dialog, which deletes it, so no pointer is kept here.
void answer_return_and_escape(QWidget& dialog, std::function<void()> on_return, std::function<void()> on_escape) {
    new DialogKeys(dialog, std::move(on_return), std::move(on_escape));
}

void confirm_on_return_and_double_click(QListWidget& list, std::function<void()> confirm) {
    new ListConfirmKeys(list, std::move(confirm));
}

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(BORDER));
    return line;
}

// The layout installs itself on the dialog, and a widget holds only one, so call this once per
// dialog. Spacing and the bottom margin are 0: callers add their own gaps, as open_picker does
// with 12 and 14.
QVBoxLayout* dialog_layout(QWidget& dialog, const DialogShape& shape) {
    dialog.setWindowTitle(shape.title);
    style_dialog(dialog, shape.width, shape.height);

    auto* prompt = new QLabel(shape.prompt, &dialog);
    prompt->setFont(ui_font(11));
    prompt->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(TEXT, BG));
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A width of 0 or less leaves the prompt unwrapped at its natural width.
    if (shape.prompt_wrap_width > 0) {
        prompt->setWordWrap(true);
        prompt->setFixedWidth(shape.prompt_wrap_width);
    }

    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(16, shape.space_above_prompt, 16, 0);
    layout->setSpacing(0);
    layout->addWidget(prompt, 0, Qt::AlignLeft);
    layout->addSpacing(shape.space_below_prompt);
    return layout;
}

// The row has no parent yet, so the caller must add it to a layout. The buttons belong to the
// dialog.
QHBoxLayout* button_row(QWidget& dialog, const std::vector<RowButton>& buttons) {
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    for (const RowButton& b : buttons) {
        // The gap goes before every button but the first, so three buttons get two gaps.
        if (row->count() > 0) {
            row->addSpacing(8);
        }
        QPushButton* button = pill_button(b.label, &dialog);
        // The callback is copied into the connection because the vector may be a temporary, as it
        // is in dialog_buttons.
        QObject::connect(button, &QPushButton::clicked, &dialog, [on_click = b.on_click] { on_click(); });
        row->addWidget(button);
    }
    row->addStretch(1);
    return row;
}

QHBoxLayout* dialog_buttons(QWidget& dialog, const QString& confirm_label, const QString& dismiss_label,
                            std::function<void()> on_confirm, std::function<void()> on_dismiss) {
    return button_row(dialog, {{confirm_label, std::move(on_confirm)}, {dismiss_label, std::move(on_dismiss)}});
}

QListWidget* open_picker(QWidget& dialog, const DialogShape& shape, int list_points, const QStringList& rows,
                         std::function<void()> confirm) {
    QVBoxLayout* layout = dialog_layout(dialog, shape);
    auto* list = new QListWidget();
    layout->addWidget(framed_list(*list, list_points, &dialog), 1);
    // The list scrolls with the wheel and the keyboard only.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const QString& row : rows) {
        add_row(*list, row);
    }
    // The list, the Launch button and the dialog's Return key each hold their own confirm. It is
    // copied here and for the button, and moved only at its last use.
    confirm_on_return_and_double_click(*list, confirm);

    layout->addSpacing(12);
    layout->addLayout(dialog_buttons(dialog, QStringLiteral("\u25b6  Launch"), QStringLiteral("Cancel"), confirm,
                                     [&dialog] { dialog.close(); }));
    answer_return_and_escape(dialog, std::move(confirm), [&dialog] { dialog.close(); });
    layout->addSpacing(14);

    // The first row is selected and focused once the rows exist, so Return works at once. With no
    // rows nothing is selected.
    list->setCurrentRow(0);
    list->setFocus();
    present_dialog(dialog);
    return list;
}

// Without a selection the dialog stays open and confirm is not called. Otherwise the row number is
// read before closing, so confirm runs after the close without needing the list.
void close_with_selected_row(QWidget& dialog, const QListWidget& list, const std::function<void(size_t)>& confirm) {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    const auto row = static_cast<size_t>(list.row(selected.front()));
    dialog.close();
    confirm(row);
}

}  // namespace tavrin::ui
