#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>

#include "preferences/preferences.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace tavrin {

// The preferences for every game: the DOSBox a game runs in when it does not
// say, the user's own DOSBox program, full screen, and the SoundFont DOSBox
// Staging plays music with. Save hands the new preferences to `on_save` and
// closes, unless a program or SoundFont named is not there (the status line
// then says so); Cancel, Escape and the close box hand nothing back.
class PreferencesModal : public QDialog {
    Q_OBJECT

public:
    using OnSave = std::function<void(const Preferences& preferences)>;
    // Asks for a file, titled as given; nothing when cancelled.
    using ChooseFile = std::function<std::optional<std::filesystem::path>(const QString& title)>;

    // `unreadable`: the preferences file could not be read and the defaults
    // are shown. `soundfont_in_use`: the one a run takes while none is chosen.
    PreferencesModal(QWidget* parent, const Preferences& current, bool unreadable,
                     std::optional<std::filesystem::path> soundfont_in_use, ChooseFile choose, OnSave on_save);

    QComboBox* emulator_box() const { return emulator_box_; }
    QLineEdit* own_dosbox_entry() const { return own_dosbox_entry_; }
    QCheckBox* fullscreen_box() const { return fullscreen_box_; }
    QLineEdit* soundfont_entry() const { return soundfont_entry_; }
    QLabel* status_line() const { return status_line_; }

private:
    void _save();

    ChooseFile choose_;
    OnSave on_save_;
    QComboBox* emulator_box_ = nullptr;
    QLineEdit* own_dosbox_entry_ = nullptr;
    QCheckBox* fullscreen_box_ = nullptr;
    QLineEdit* soundfont_entry_ = nullptr;
    QLabel* status_line_ = nullptr;
};

}  // namespace tavrin
