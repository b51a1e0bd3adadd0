#include "dialogs/rename_modal.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/style.h"
#include "dialogs/dialog_layout.h"

namespace tavrin {

RenameModal::RenameModal(QWidget* parent, Entry entry, OnSave on_save, std::function<void()> then)
    : QDialog(parent), entry_(std::move(entry)), on_save_(std::move(on_save)), then_(std::move(then)) {
    QVBoxLayout* layout = ui::dialog_layout(*this, {.title = QStringLiteral("Name Your Game"),
                                                    .width = 420,
                                                    .height = 160,
                                                    .prompt = QStringLiteral("Give this game a name for your library:"),
                                                    .space_above_prompt = 18,
                                                    .space_below_prompt = 6});
    // The current name starts wholly selected, so typing replaces it.
    entry_edit_ = new QLineEdit(QString::fromStdString(entry_name(*entry_)), this);
    ui::style_entry(*entry_edit_, 13, 6);
    entry_edit_->selectAll();
    layout->addWidget(entry_edit_);
    layout->addSpacing(12);
    QDialogButtonBox* buttons = ui::dialog_buttons(*this, QStringLiteral("OK"), QStringLiteral("Skip"));
    connect(buttons, &QDialogButtonBox::accepted, this, &RenameModal::_save);
    connect(this, &QDialog::rejected, this, &RenameModal::_skip);
    layout->addWidget(buttons, 0, Qt::AlignLeft);
    layout->addStretch(1);

    entry_edit_->setFocus();
    ui::present_dialog(*this);
}

void RenameModal::_save() {
    const QString typed = entry_edit_->text().trimmed();
    const std::string new_name = typed.isEmpty() ? entry_name(*entry_) : typed.toStdString();
    // Accepting closes this dialog and schedules its deletion: take what the
    // callbacks need first.
    const OnSave on_save = on_save_;
    const Entry entry = entry_;
    const std::function<void()> then = then_;
    accept();
    on_save(entry, new_name);
    if (then) {
        then();
    }
}

void RenameModal::_skip() {
    // Rejecting closed this dialog, whose deletion is due: the continuation
    // runs from a copy.
    const std::function<void()> then = then_;
    if (then) {
        then();
    }
}

void RenameModal::closeEvent(QCloseEvent* event) {
    // The close box: a QDialog would take it for Skip. Skip, Escape and OK
    // close the dialog without coming here.
    event->accept();
}

}  // namespace tavrin
