#pragma once

#include <QWidget>

#include "library/entry.h"

class QComboBox;
class QPushButton;
class QTableWidget;

namespace tavrin {

// The part of the game settings dialog that says which DOSBox runs the game
// and holds its own DOSBox settings as a table of section, key and value,
// with rows to add, change in place and remove.
class DosboxSettingsPanel : public QWidget {
    Q_OBJECT

public:
    // Filled from the entry's "emulator" and "dosbox_settings".
    DosboxSettingsPanel(const Json& entry, QWidget* parent);

    // Writes both fields into `entry`; a field left at "As in Preferences"
    // or an empty table is taken out, so an entry that never had it keeps
    // its shape.
    void store_into(Json& entry) const;

    QComboBox* emulator_box() const { return emulator_box_; }
    QTableWidget* table() const { return table_; }
    QPushButton* add_button() const { return add_button_; }
    QPushButton* remove_button() const { return remove_button_; }

private:
    void _add_row(const DosboxSetting& setting);

    QComboBox* emulator_box_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QPushButton* remove_button_ = nullptr;
};

}  // namespace tavrin
