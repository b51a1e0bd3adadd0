/*
 * Builds the parts the small dialogs share: a prompt at the top, room for a body, and a row of
 * buttons at the left. dialog_layout has to come first, because it installs the layout to which
 * the rest is added from top to bottom. open_picker puts these parts together around a list and
 * gives the same `confirm` to the double-click filter and to the accepted signal. The pickers'
 * `confirm` comes back through accept_with_selected_row, which reads the row, closes the dialog
 * and then reports.
 */
#include "dialogs/dialog_layout.h"

#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/style.h"

namespace tavrin::ui {

namespace {

// Other buttons and the empty space below the rows do not confirm, whatever
// the desktop's single-click activation setting.
class ListDoubleClick : public QObject {
public:
    ListDoubleClick(QListWidget& list, std::function<void()> confirm)
        : QObject(&list), list_(list), viewport_(list.viewport()), confirm_(std::move(confirm)) {
        // A scroll area's mouse events arrive at its viewport, so a filter on the list itself
        // would miss them. The list, as parent, deletes this object.
        viewport_->installEventFilter(this);
    }

protected:
    // This filter lives as long as the list, so it also sees the events of
    // the list's own teardown: it touches the list only for a double-click,
    // which never comes then.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != viewport_ || event->type() != QEvent::MouseButtonDblClick) {
            return false;
        }
        const auto* mouse = static_cast<QMouseEvent*>(event);
        QListWidgetItem* item = list_.itemAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || item == nullptr) {
            return false;
        }
        // The row is made current first, because accept_with_selected_row reads the selection.
        // `confirm_` may close the dialog, so nothing of the list is touched after it; returning
        // true keeps the list from handling the double-click as well.
        list_.setCurrentItem(item);
        confirm_();
        return true;
    }

private:
    QListWidget& list_;
    QWidget* viewport_;
    std::function<void()> confirm_;
};

}  // namespace

void confirm_on_double_click(QListWidget& list, std::function<void()> confirm) {
    new ListDoubleClick(list, std::move(confirm));
}

QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground, true);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(BORDER));
    return line;
}

QVBoxLayout* dialog_layout(QDialog& dialog, const DialogShape& shape) {
    dialog.setWindowTitle(shape.title);
    style_dialog(dialog, shape.width, shape.height);

    auto* prompt = new QLabel(shape.prompt, &dialog);
    prompt->setFont(ui_font(11));
    prompt->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(TEXT, BG));
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The width must fit between the side margins: a 420-pixel dialog leaves 420 - 2 * 16 = 388,
    // so the disc picker's 380 fits.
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

QDialogButtonBox* button_box(QDialog& dialog) {
    auto* box = new QDialogButtonBox(&dialog);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    box->layout()->setSpacing(8);
    // Only dismissing is wired here. The caller connects `accepted`, since confirming may have to
    // leave the dialog open.
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return box;
}

QPushButton* add_button(QDialogButtonBox& box, const QString& label, QDialogButtonBox::ButtonRole role) {
    QPushButton* button = pill_button(label, &box);
    box.addButton(button, role);
    if (role == QDialogButtonBox::AcceptRole) {
        button->setDefault(true);
    }
    return button;
}

QDialogButtonBox* dialog_buttons(QDialog& dialog, const QString& confirm_label, const QString& dismiss_label) {
    QDialogButtonBox* box = button_box(dialog);
    add_button(*box, confirm_label, QDialogButtonBox::AcceptRole);
    add_button(*box, dismiss_label, QDialogButtonBox::RejectRole);
    return box;
}

QListWidget* open_picker(QDialog& dialog, const DialogShape& shape, int list_points, const QStringList& rows,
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
    // This call takes a copy; the connection below moves `confirm` away, so it has to come second.
    confirm_on_double_click(*list, confirm);

    layout->addSpacing(12);
    QDialogButtonBox* buttons = dialog_buttons(dialog, QStringLiteral("\u25b6  Launch"), QStringLiteral("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, std::move(confirm));
    layout->addWidget(buttons, 0, Qt::AlignLeft);
    layout->addSpacing(14);

    // Selecting needs the rows in place. With no rows nothing is selected, and confirming then
    // does nothing.
    list->setCurrentRow(0);
    list->setFocus();
    present_dialog(dialog);
    return list;
}

void accept_with_selected_row(QDialog& dialog, const QListWidget& list, const std::function<void(size_t)>& confirm) {
    const QList<QListWidgetItem*> selected = list.selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // The row is read while the dialog is still open, since closing it schedules the list's
    // deletion too. The number is the position in the list, which the pickers use as an index into
    // their candidates.
    const auto row = static_cast<size_t>(list.row(selected.front()));
    dialog.accept();
    confirm(row);
}

}  // namespace tavrin::ui
