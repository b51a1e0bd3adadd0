#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "library/entry.h"
#include "metadata/games_database.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace tavrin {

class DosboxSettingsPanel;

// Edits a game's emulator settings (cycles, memory size, XMS, EMS, the
// arguments typed after its program, the disc executable of a disc game,
// which DOSBox runs it and its own DOSBox settings) on a copy of its entry,
// and searches the games database as the user types so that a record's
// settings apply and save in one step. Save closes the window, then hands the edited copy to
// `on_save`; Cancel, Escape and the close box hand nothing back. Return
// searches in the search entry, applies in the result list, and saves
// elsewhere (a button that has the focus takes it instead). Cycles and
// memory are checked as they are typed: a value DOSBox cannot take is
// refused with a note that says what it takes, and Save stores nothing
// while one is there; a memory size DOSBox changes is shown as it will be
// used.
class GameSettingsModal : public QDialog {
    Q_OBJECT

public:
    using OnSave = std::function<void(const Entry& entry)>;

    // The match line is worked out once from `games`; every search asks
    // it for its current reading.
    GameSettingsModal(QWidget* parent, const Entry& entry, std::shared_ptr<const GamesDatabase> games, OnSave on_save);

    // The fields Save writes into the copy: the four settings, `exe_args`,
    // the DOSBox that runs the game and its own DOSBox settings (each left
    // out when empty), and `cd_exe` for a disc game.
    static std::vector<const char*> edited_fields(const Json& entry);

    QLabel* match_line() const { return match_line_; }
    QLineEdit* cycles_entry() const { return cycles_entry_; }
    QLineEdit* mem_entry() const { return mem_entry_; }
    // Under each entry: what DOSBox makes of its value.
    QLabel* cycles_note() const { return cycles_note_; }
    QLabel* mem_note() const { return mem_note_; }
    // Null unless the game is a disc game.
    QLineEdit* disc_exe_entry() const { return disc_exe_entry_; }
    QLineEdit* args_entry() const { return args_entry_; }
    QCheckBox* xms_box() const { return xms_box_; }
    QCheckBox* ems_box() const { return ems_box_; }
    QLineEdit* search_entry() const { return search_entry_; }
    QListWidget* result_list() const { return result_list_; }
    QLabel* status_line() const { return status_line_; }
    DosboxSettingsPanel* dosbox_panel() const { return dosbox_panel_; }

private:
    void _build();
    QWidget* _build_match_line();
    QLayout* _build_form();
    QLayout* _build_search_row();
    void _on_key();
    void _do_search();
    void _apply_result();
    void _save();
    // Shows what DOSBox makes of the cycles and memory typed; false while
    // either is one it cannot take.
    bool _check_values();
    bool eventFilter(QObject* watched, QEvent* event) override;

    Entry entry_;
    std::shared_ptr<const GamesDatabase> games_;
    OnSave on_save_;
    // The matches behind the rows of the result list, in row order.
    std::vector<ExodosMatch> search_matches_;

    QLabel* match_line_ = nullptr;
    QLineEdit* cycles_entry_ = nullptr;
    QLineEdit* mem_entry_ = nullptr;
    QLabel* cycles_note_ = nullptr;
    QLabel* mem_note_ = nullptr;
    QLineEdit* disc_exe_entry_ = nullptr;
    QLineEdit* args_entry_ = nullptr;
    QCheckBox* xms_box_ = nullptr;
    QCheckBox* ems_box_ = nullptr;
    QLineEdit* search_entry_ = nullptr;
    QListWidget* result_list_ = nullptr;
    QLabel* status_line_ = nullptr;
    DosboxSettingsPanel* dosbox_panel_ = nullptr;
};

}  // namespace tavrin
