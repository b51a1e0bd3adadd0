#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "library/entry.h"

class QLineEdit;

namespace tavrin {

// Asks for a game's display name. OK (or Return) saves the trimmed name (the
// current one when nothing is left) and runs the continuation; Skip (or
// Escape) runs only the continuation; the window's close box does neither.
class RenameModal : public QDialog {
    Q_OBJECT

public:
    using OnSave = std::function<void(const Entry& entry, const std::string& new_name)>;

    RenameModal(QWidget* parent, Entry entry, OnSave on_save, std::function<void()> then = {});

    QLineEdit* name_entry() const { return entry_edit_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _save();
    void _skip();

    Entry entry_;
    OnSave on_save_;
    std::function<void()> then_;
    QLineEdit* entry_edit_ = nullptr;
};

}  // namespace tavrin
