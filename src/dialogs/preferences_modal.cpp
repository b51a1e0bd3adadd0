/*
 * Shows the preferences as a form and turns the form back into a Preferences value on Save. The
 * constructor fills the widgets from `current` and keeps pointers to those that `_save` reads
 * later. `_save` starts from a new Preferences, copies every widget into it, and checks the two
 * paths before anything closes. A missing file ends the save with a message and leaves the form as
 * typed; otherwise the dialog closes first and the callback gets the result.
 */
#include "dialogs/preferences_modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <system_error>

#include "dialogs/dialog_layout.h"
#include "ui/style.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

QLabel* small_label(const QString& text, int points, const QString& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ui::ui_font(points));
    label->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colour, ui::BG));
    label->setWordWrap(true);
    return label;
}

QString qpath(const std::string& path) { return QString::fromStdString(path); }

}  // namespace

PreferencesModal::PreferencesModal(QWidget* parent, const Preferences& current, bool unreadable,
                                   std::optional<fs::path> soundfont_in_use, ChooseFile choose, OnSave on_save)
    : QDialog(parent), choose_(std::move(choose)), on_save_(std::move(on_save)) {
    QVBoxLayout* layout = ui::dialog_layout(*this, {.title = QStringLiteral("Preferences"),
                                                    .width = 480,
                                                    .height = 420,
                                                    .prompt = QStringLiteral("For every game:"),
                                                    .space_above_prompt = 14,
                                                    .space_below_prompt = 8});
    if (unreadable) {
        layout->addWidget(small_label(
            QStringLiteral("Your preferences file could not be read, so the defaults are shown. Save keeps that "
                           "file beside the new one, as preferences.json.unreadable."),
            9, ui::TEXT, this));
        layout->addSpacing(8);
    }
    auto* form = new QGridLayout();
    form->setColumnStretch(1, 1);
    form->setVerticalSpacing(6);
    int row = 0;
    // The lambdas share `row` by reference. A label goes into column 0 without advancing it, and
    // the field placed after it in column 1 does the `row++`, so the label has to be added first.
    // The DOSBox choice takes row 0, the own DOSBox row 1 and its hint row 2, full screen row 3,
    // the SoundFont row 4 and its hint row 5.
    const auto add_label = [&](const QString& text) { form->addWidget(small_label(text, 11, ui::TEXT, this), row, 0); };
    // A path entry with a button that fills it from a file chooser.
    const auto path_row = [&](const QString& text, const std::string& value, const QString& chooser_title) {
        add_label(text);
        auto* entry = new QLineEdit(qpath(value), this);
        ui::style_entry(*entry, 11, 2);
        auto* browse = ui::pill_button(QStringLiteral("Browse"), this);
        // Push buttons in a QDialog are auto-default, so a focused Browse would take Return in
        // place of Save.
        browse->setAutoDefault(false);
        // `entry` and `chooser_title` are captured by value, because path_row has long returned
        // when the button is clicked. A cancelled chooser gives nothing and leaves the text alone.
        connect(browse, &QPushButton::clicked, this, [this, entry, chooser_title] {
            if (const std::optional<fs::path> chosen = choose_(chooser_title)) {
                entry->setText(qpath(chosen->string()));
            }
        });
        auto* line = new QHBoxLayout();
        line->setSpacing(8);
        line->addWidget(entry, 1);
        line->addWidget(browse);
        form->addLayout(line, row++, 1);
        return entry;
    };

    add_label(QStringLiteral("DOSBox:"));
    emulator_box_ = new QComboBox(this);
    emulator_box_->addItems({QStringLiteral("DOSBox Staging when it is there"), QStringLiteral("DOSBox Staging"),
                             QStringLiteral("classic DOSBox")});
    // Index 0, which a new combo box with items starts on, stands for no choice; 1 is Staging and
    // 2 is classic. `_save` maps the same positions back, so the order of the items and both
    // mappings must change together.
    if (current.emulator) {
        emulator_box_->setCurrentIndex(*current.emulator == DosboxFlavor::Staging ? 1 : 2);
    }
    form->addWidget(emulator_box_, row++, 1);
    own_dosbox_entry_ = path_row(QStringLiteral("Own DOSBox:"), current.own_dosbox,
                                 QStringLiteral("Select your DOSBox or DOSBox Staging program"));
    form->addWidget(small_label(QStringLiteral("Used before any DOSBox found on this computer."), 8, ui::MUTED, this),
                    row++, 1);
    add_label(QStringLiteral("Full screen:"));
    fullscreen_box_ = new QCheckBox(QStringLiteral("Start games full screen"), this);
    fullscreen_box_->setChecked(current.fullscreen);
    form->addWidget(fullscreen_box_, row++, 1, Qt::AlignLeft);
    soundfont_entry_ = path_row(QStringLiteral("SoundFont:"), current.soundfont,
                                QStringLiteral("Select a General MIDI SoundFont (.sf2)"));
    const QString in_use = soundfont_in_use ? qpath(soundfont_in_use->string()) : QStringLiteral("none is installed");
    form->addWidget(
        small_label(QStringLiteral("DOSBox Staging plays General MIDI music with it; empty: the one installed "
                                   "(now %1). Classic DOSBox has no built-in synthesiser and does not use it.")
                        .arg(in_use),
                    8, ui::MUTED, this),
        row++, 1);
    layout->addLayout(form);
    layout->addSpacing(10);
    // Starts empty and already has its place in the layout; `_save` writes its complaint here.
    status_line_ = small_label(QString(), 9, ui::TEXT, this);
    layout->addWidget(status_line_);
    layout->addStretch(1);
    QDialogButtonBox* buttons = ui::dialog_buttons(*this, QStringLiteral("\U0001f4be  Save"), QStringLiteral("Cancel"));
    // Goes to `_save` and not straight to accept(), so that a failed check can keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, &PreferencesModal::_save);
    layout->addWidget(buttons, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    ui::present_dialog(*this);
}

void PreferencesModal::_save() {
    Preferences chosen;
    // At index 0 the emulator is left as a new Preferences has it.
    if (emulator_box_->currentIndex() > 0) {
        chosen.emulator = emulator_box_->currentIndex() == 1 ? DosboxFlavor::Staging : DosboxFlavor::Classic;
    }
    // Trimming makes an entry of blanks count as empty, which the check below lets through as not
    // set.
    chosen.own_dosbox = own_dosbox_entry_->text().trimmed().toStdString();
    chosen.fullscreen = fullscreen_box_->isChecked();
    chosen.soundfont = soundfont_entry_->text().trimmed().toStdString();
    std::error_code ec;
    // The first path that fails ends the save: when both are missing, only the DOSBox program is
    // reported. The overload taking `ec` returns false on an error where the other would throw, so
    // a folder or a path that cannot be examined is reported like a missing file.
    for (const std::string* path : {&chosen.own_dosbox, &chosen.soundfont}) {
        if (!path->empty() && !fs::is_regular_file(*path, ec)) {
            status_line_->setText(QStringLiteral("There is no file %1.").arg(qpath(*path)));
            return;
        }
    }
    // Accepting closes this dialog and schedules its deletion: take what the
    // callback needs first.
    const OnSave on_save = on_save_;
    accept();
    on_save(chosen);
}

}  // namespace tavrin
