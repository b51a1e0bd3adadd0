/*
 * Shows an entry's DOSBox choice and its own DOSBox settings as widgets, and writes what the
 * widgets hold back into an entry. The constructor fills the box and the table once; from then on
 * the widgets hold the state, and no edit reaches an entry until store_into reads them. Rows from
 * the entry and rows the user adds come from the same helper, which puts an item in all three
 * cells.
 */
#include "settings/dosbox_settings_panel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "common/dosbox_flavor.h"
#include "common/text.h"
#include "ui/style.h"

namespace tavrin {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The choices of the DOSBox box, in order, with the field's value of each.
struct EmulatorChoice {
    const char* label;
    const char* field;  // empty: no field
};
// The position in the box is also the index into this array: row 1, "DOSBox Staging", stores
// "staging". The choice without a field must stay first, since store_into falls back to it.
constexpr EmulatorChoice EMULATOR_CHOICES[] = {
    {"As in Preferences", ""},
    {"DOSBox Staging", "staging"},
    {"classic DOSBox", "classic"},
};

// A cell without an item reads as empty, and so does one that holds only blanks.
std::string cell_text(const QTableWidget& table, int row, int column) {
    const QTableWidgetItem* item = table.item(row, column);
    return item ? item->text().trimmed().toStdString() : std::string();
}

}  // namespace

DosboxSettingsPanel::DosboxSettingsPanel(const Json& entry, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* emulator_row = new QHBoxLayout();
    auto* emulator_label = new QLabel(QStringLiteral("DOSBox:"), this);
    emulator_label->setFont(ui::ui_font(11));
    // The width of 14 zeros is that of the form labels in the game settings dialog, so the box
    // lines up with the entries above it.
    emulator_label->setFixedWidth(emulator_label->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
    emulator_row->addWidget(emulator_label);
    emulator_box_ = new QComboBox(this);
    const std::string chosen = entry_string(entry, "emulator");
    for (const EmulatorChoice& choice : EMULATOR_CHOICES) {
        emulator_box_->addItem(QString::fromUtf8(choice.label));
        // A value that matches no choice leaves the box at its first row, which becomes current
        // when it is added; store_into then takes the unknown value out of the entry.
        if (chosen == choice.field) {
            emulator_box_->setCurrentIndex(emulator_box_->count() - 1);
        }
    }
    emulator_row->addWidget(emulator_box_, 1);
    layout->addLayout(emulator_row);

    auto* heading = new QLabel(QStringLiteral("DOSBox settings"), this);
    heading->setFont(ui::ui_font(11, true));
    layout->addWidget(heading);
    auto* hint = new QLabel(QStringLiteral("Written for the DOSBox that runs the game, where it knows them; cycles, "
                                           "memory, XMS and EMS are set above."),
                            this);
    hint->setFont(ui::ui_font(8));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(ui::MUTED));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    table_ = new QTableWidget(0, 3, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("Section"), QStringLiteral("Key"), QStringLiteral("Value")});
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setMinimumHeight(120);
    for (const DosboxSetting& setting : entry_dosbox_settings(entry)) {
        _add_row(setting);
    }
    layout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    add_button_ = ui::pill_button(QStringLiteral("Add"), this);
    remove_button_ = ui::pill_button(QStringLiteral("Remove"), this);
    // Buttons of the table never take Return from the dialog's Save.
    add_button_->setAutoDefault(false);
    remove_button_->setAutoDefault(false);
    connect(add_button_, &QPushButton::clicked, this, [this] {
        _add_row({});
        table_->setCurrentCell(table_->rowCount() - 1, 0);
        // editItem needs an item to open, which _add_row has just put there. With two rows before,
        // the new one is row 2, rowCount() - 1.
        table_->editItem(table_->item(table_->rowCount() - 1, 0));
    });
    connect(remove_button_, &QPushButton::clicked, this, [this] {
        // The row is -1 while no cell is current, as in an empty table.
        const int row = table_->currentRow();
        if (row >= 0) {
            table_->removeRow(row);
        }
    });
    buttons->addWidget(add_button_);
    buttons->addWidget(remove_button_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void DosboxSettingsPanel::_add_row(const DosboxSetting& setting) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    table_->setItem(row, 0, new QTableWidgetItem(qs(setting.section)));
    table_->setItem(row, 1, new QTableWidgetItem(qs(setting.key)));
    table_->setItem(row, 2, new QTableWidgetItem(qs(setting.value)));
}

void DosboxSettingsPanel::store_into(Json& entry) const {
    // The index is -1 when the box has no current item; that counts as the first choice.
    const char* field = EMULATOR_CHOICES[std::max(0, emulator_box_->currentIndex())].field;
    if (*field != '\0') {
        entry["emulator"] = field;
    } else {
        entry.erase("emulator");
    }
    // DOSBox compares sections and keys without regard to case; a row
    // without both is no setting.
    DosboxSettings settings;
    for (int row = 0; row < table_->rowCount(); ++row) {
        // The value keeps its case: cells "SBlaster", "IRQ" and "A b " give sblaster, irq and "A
        // b".
        DosboxSetting setting{ascii_lower(cell_text(*table_, row, 0)), ascii_lower(cell_text(*table_, row, 1)),
                              cell_text(*table_, row, 2)};
        if (!setting.section.empty() && !setting.key.empty()) {
            set_dosbox_setting(settings, std::move(setting));
        }
    }
    if (settings.empty()) {
        entry.erase("dosbox_settings");
    } else {
        entry["dosbox_settings"] = dosbox_settings_json(settings);
    }
}

}  // namespace tavrin
