#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <string_view>

#include "common/job_runner.h"
#include "library/entry.h"

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace tavrin {

namespace ui {
class Platform;
}

// Edits one game's controller map: presets, Clear All, and Assign, which
// listens for a press on controller 0 and then lets the user choose the
// DOSBox key for the row whose Assign was clicked. Save calls back with a copy
// of the map, shows "Saved!" and closes 600 ms later; Cancel and the close box
// store nothing. Return is Save and Escape is Cancel, unless a button has the
// focus, which then takes Return; Tab reaches every row's Assign.
class ControllerSetupModal : public QDialog {
    Q_OBJECT

public:
    using OnSave = std::function<void(const Entry& entry, const Json& ctrl_map)>;

    ControllerSetupModal(QWidget* parent, ui::Platform& platform, Entry entry, OnSave on_save);

    const Json& mapping() const { return mapping_; }
    QLabel* status_label() const { return status_; }
    // The status line's second line: which pad the bindings come from.
    QLabel* pad_label() const { return pad_; }
    // Below it, when DOSBox Staging ships a mapper file for the game: whether
    // that file or the keys set here will be used.
    QLabel* shipped_label() const { return shipped_; }
    void show_shipped_map(const std::filesystem::path& file);
    QScrollArea* table() const { return table_; }
    // The value label and the Assign button of an input's row.
    QLabel* value_label(std::string_view input_key) const;
    QPushButton* assign_button(std::string_view input_key) const;

    void done(int result) override;

private:
    struct RowWidgets {
        QLabel* value = nullptr;
        QPushButton* assign = nullptr;
    };
    enum class Phase { Open, Closing, Closed };

    void _build_ui();
    void _refresh_table();
    void _apply_preset(std::string_view name);
    void _start_listen(const std::string& input_key, const QString& label);
    void _poll_for_input();
    void _show_key_chooser(const QString& detected_label);
    void _assign_key(const std::string& input_key, const QString& detected_label, const std::string& key);
    void _clear_all();
    void _save();
    void _close_after_save();
    void _set_status(const QString& text);
    void _look_up_pad();
    void _show_shipped_notice();

    ui::Platform& platform_;
    // The pad's look-up; the dialog waits for it when it goes.
    JobRunner jobs_;
    Entry entry_;
    OnSave on_save_;
    Json mapping_;
    bool _polling = false;
    std::string _poll_target;
    Phase phase_ = Phase::Open;
    QLabel* status_ = nullptr;
    QLabel* pad_ = nullptr;
    QLabel* shipped_ = nullptr;
    std::optional<std::filesystem::path> shipped_map_;
    QScrollArea* table_ = nullptr;
    QPushButton* last_preset_ = nullptr;
    QPushButton* save_button_ = nullptr;
    std::map<std::string, RowWidgets, std::less<>> _row_widgets;
};

// Lets the user choose the DOSBox key for one input. OK, Return in the list
// and a double-click on a row confirm the selected row; without one nothing
// happens. Escape and the close box change nothing.
class KeyChooserModal : public QDialog {
    Q_OBJECT

public:
    using OnChoose = std::function<void(const std::string& key)>;

    KeyChooserModal(QWidget* parent, const QString& detected_label, std::string_view current, OnChoose on_choose);

    QListWidget* list() const { return list_; }

private:
    void _confirm();

    OnChoose on_choose_;
    QListWidget* list_ = nullptr;
};

}  // namespace tavrin
