#include "dialogs/controller_setup_modal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/platform.h"
#include "ui/style.h"
#include "controller/controller_setup.h"
#include "controller/controller_tables.h"
#include "controller/mapper_files.h"
#include "dialogs/dialog_layout.h"

namespace tavrin {

namespace {

// The first poll comes a moment after Assign, then one every 50 ms while
// nothing is pressed; a saved dialog stays up long enough to show "Saved!".
constexpr int FIRST_POLL_MS = 100;
constexpr int NEXT_POLL_MS = 50;
constexpr int CLOSE_AFTER_SAVE_MS = 600;

QString qstr(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A widget painted in `background`.
QWidget* filled(QWidget* widget, const QString& background) {
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, QColor(background));
    widget->setPalette(pal);
    return widget;
}

// A layout of `owner` with no space between its items and `margin` pixels
// around them.
template <class Layout>
Layout* tight_layout(QWidget* owner, int margin) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(0);
    return layout;
}

QLabel* label(const QString& text, int points, const QString& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui::ui_font(points));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, QColor(colour));
    l->setPalette(pal);
    return l;
}

// A cell of the input column: 22 characters of the rows' font wide, with 8
// pixels of inner space at each side. The heading measures with the rows'
// font too, although its own is smaller, so that it stands over its column.
void set_column_width(QLabel& cell) {
    cell.setContentsMargins(8, 0, 8, 0);
    cell.setFixedWidth(QFontMetrics(ui::ui_font(11)).horizontalAdvance(QLatin1Char('0')) * 22 + 16);
}

// A value label shows "(none)" in MUTED, any key in TEXT.
void show_key_choice(QLabel& value, const std::string& key_choice) {
    value.setText(QString::fromStdString(key_choice));
    QPalette pal = value.palette();
    pal.setColor(QPalette::WindowText, QColor(key_choice == NO_KEY ? ui::MUTED : ui::TEXT));
    value.setPalette(pal);
}

}  // namespace

ControllerSetupModal::ControllerSetupModal(QWidget* parent, ui::Platform& platform, Entry entry, OnSave on_save)
    : QDialog(parent),
      platform_(platform),
      entry_(std::move(entry)),
      on_save_(std::move(on_save)),
      mapping_(controller_map_of(*entry_)) {
    _build_ui();
    _refresh_table();
    ui::present_dialog(*this);
    _look_up_pad();
}

QLabel* ControllerSetupModal::value_label(std::string_view input_key) const {
    const auto it = _row_widgets.find(input_key);
    return it == _row_widgets.end() ? nullptr : it->second.value;
}

QPushButton* ControllerSetupModal::assign_button(std::string_view input_key) const {
    const auto it = _row_widgets.find(input_key);
    return it == _row_widgets.end() ? nullptr : it->second.assign;
}

void ControllerSetupModal::_build_ui() {
    setWindowTitle(QStringLiteral("Controller \u2014 ") + QString::fromStdString(entry_name(*entry_)));
    ui::style_dialog(*this, 560, 580);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(0);

    auto* presets = new QHBoxLayout();
    presets->setSpacing(0);
    presets->addWidget(label(QStringLiteral("Preset:"), 11, ui::TEXT, this));
    presets->addSpacing(8);
    for (size_t i = 0; i < GENRE_PRESETS.size(); ++i) {
        const std::string_view name = GENRE_PRESETS[i].name;
        if (i > 0) {
            presets->addSpacing(4);
        }
        QPushButton* button = ui::pill_button(qstr(name), this);
        connect(button, &QPushButton::clicked, this, [this, name] { _apply_preset(name); });
        presets->addWidget(button);
        last_preset_ = button;
    }
    presets->addStretch(1);
    layout->addLayout(presets);
    layout->addSpacing(4);

    // The text wraps 8 pixels short of the line's full width.
    status_ = label(QStringLiteral("Click Assign next to any input, then press a button on your controller."), 10,
                    ui::MUTED, this);
    status_->setWordWrap(true);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    status_->setContentsMargins(0, 0, 8, 0);
    layout->addWidget(status_);
    pad_ = label(QString(), 10, ui::MUTED, this);
    pad_->setWordWrap(true);
    pad_->setContentsMargins(0, 0, 8, 0);
    pad_->hide();
    layout->addWidget(pad_);
    shipped_ = label(QString(), 10, ui::MUTED, this);
    shipped_->setWordWrap(true);
    shipped_->setContentsMargins(0, 0, 8, 0);
    shipped_->hide();
    layout->addWidget(shipped_);
    layout->addSpacing(6);

    QWidget* frame = filled(new QWidget(this), ui::BORDER);
    auto* frame_layout = tight_layout<QVBoxLayout>(frame, 2);

    QWidget* header = filled(new QWidget(frame), ui::BTN_BG);
    auto* header_layout = tight_layout<QHBoxLayout>(header, 0);
    QLabel* input_heading = label(QStringLiteral("Controller Input"), 10, ui::TEXT, header);
    set_column_width(*input_heading);
    QLabel* key_heading = label(QStringLiteral("DOSBox Key"), 10, ui::TEXT, header);
    key_heading->setContentsMargins(8, 0, 8, 0);
    header_layout->addWidget(input_heading);
    header_layout->addWidget(key_heading, 1);
    frame_layout->addWidget(header);

    table_ = new QScrollArea(frame);
    table_->setFrameShape(QFrame::NoFrame);
    table_->setFocusPolicy(Qt::NoFocus);
    table_->setWidgetResizable(true);
    table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    filled(table_->viewport(), ui::LIST_BG);
    frame_layout->addWidget(table_, 1);
    layout->addWidget(frame, 1);
    layout->addSpacing(8);

    QDialogButtonBox* buttons = ui::button_box(*this);
    save_button_ = ui::add_button(*buttons, QStringLiteral("\u2713  Save"), QDialogButtonBox::AcceptRole);
    QPushButton* clear_all = ui::add_button(*buttons, QStringLiteral("Clear All"), QDialogButtonBox::ActionRole);
    ui::add_button(*buttons, QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ControllerSetupModal::_save);
    connect(clear_all, &QPushButton::clicked, this, &ControllerSetupModal::_clear_all);
    layout->addWidget(buttons, 0, Qt::AlignLeft);

    // The focus starts on Save.
    save_button_->setFocus();
    // Tab walks the rows too: a row reached by the keyboard scrolls into view.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now != nullptr && table_->widget() != nullptr && table_->widget()->isAncestorOf(now)) {
            table_->ensureWidgetVisible(now);
        }
    });
}

void ControllerSetupModal::_refresh_table() {
    _row_widgets.clear();
    QWidget* rows = filled(new QWidget(), ui::LIST_BG);
    auto* rows_layout = tight_layout<QVBoxLayout>(rows, 0);
    for (size_t i = 0; i < CTRL_INPUTS.size(); ++i) {
        const ControllerInput& input = CTRL_INPUTS[i];
        QWidget* row = filled(new QWidget(rows), ui::row_background(static_cast<int>(i)));
        auto* row_layout = tight_layout<QHBoxLayout>(row, 0);

        QLabel* name = label(qstr(input.label), 11, ui::TEXT, row);
        set_column_width(*name);
        name->setContentsMargins(8, 4, 8, 4);
        auto* value = new QLabel(row);
        value->setFont(ui::ui_font(11));
        show_key_choice(*value, key_choice_of(mapping_, input.key));
        QPushButton* assign = ui::pill_button(QStringLiteral("Assign"), row);
        const std::string key(input.key);
        const QString row_label = qstr(input.label);
        connect(assign, &QPushButton::clicked, this, [this, key, row_label] { _start_listen(key, row_label); });

        row_layout->addWidget(name);
        row_layout->addWidget(value, 1);
        row_layout->addSpacing(4);
        auto* assign_cell = new QVBoxLayout();
        assign_cell->setContentsMargins(0, 2, 0, 2);
        assign_cell->addWidget(assign);
        row_layout->addLayout(assign_cell);
        row_layout->addSpacing(4);
        rows_layout->addWidget(row);
        _row_widgets.emplace(key, RowWidgets{value, assign});
    }
    rows_layout->addStretch(1);
    // The old rows go with the widget they were on.
    table_->setWidget(rows);
    // Tab goes from the presets down the rows' Assign buttons to Save, as
    // they stand on screen.
    QWidget* previous = last_preset_;
    for (const ControllerInput& input : CTRL_INPUTS) {
        QWidget* assign = assign_button(input.key);
        QWidget::setTabOrder(previous, assign);
        previous = assign;
    }
    QWidget::setTabOrder(previous, save_button_);
    _show_shipped_notice();
}

void ControllerSetupModal::_apply_preset(std::string_view name) {
    if (phase_ == Phase::Closed) {
        return;
    }
    mapping_ = preset_map(name);
    _refresh_table();
    _set_status(QStringLiteral("Applied %1 preset.").arg(qstr(name)));
}

void ControllerSetupModal::_start_listen(const std::string& input_key, const QString& label) {
    if (_polling || phase_ != Phase::Open) {
        return;
    }
    _polling = true;
    _poll_target = input_key;
    _set_status(QStringLiteral("Press a button for '%1'...").arg(label));
    platform_.start_timer(this, FIRST_POLL_MS, [this] { _poll_for_input(); });
}

void ControllerSetupModal::_poll_for_input() {
    if (!_polling) {
        return;
    }
    const std::optional<ControllerPollResult> poll = platform_.poll_controller();
    if (!poll) {
        _polling = false;
        _set_status(QStringLiteral("Controller not detected."));
        return;
    }
    const std::optional<std::string_view> pressed = first_pressed(*poll);
    if (!pressed) {
        platform_.start_timer(this, NEXT_POLL_MS, [this] { _poll_for_input(); });
        return;
    }
    _polling = false;
    const QString detected = qstr(input_label(*pressed));
    _set_status(QStringLiteral("Detected: %1. Choose the DOSBox key.").arg(detected));
    _show_key_chooser(detected);
}

void ControllerSetupModal::_show_key_chooser(const QString& detected_label) {
    // The key goes to the row whose Assign was clicked, whatever was pressed.
    const std::string target = _poll_target;
    new KeyChooserModal(
        this, detected_label, key_choice_of(mapping_, target),
        [this, target, detected_label](const std::string& key) { _assign_key(target, detected_label, key); });
}

void ControllerSetupModal::_assign_key(const std::string& input_key, const QString& detected_label,
                                       const std::string& key) {
    // A new input goes to the end of the map; a known one keeps its place.
    mapping_[input_key] = key;
    if (QLabel* value = value_label(input_key)) {
        show_key_choice(*value, key);
    }
    _show_shipped_notice();
    _set_status(QStringLiteral("Assigned %1 \u2192 %2").arg(detected_label, QString::fromStdString(key)));
}

void ControllerSetupModal::_clear_all() {
    if (phase_ == Phase::Closed) {
        return;
    }
    mapping_ = Json::object();
    _refresh_table();
    _set_status(QStringLiteral("All mappings cleared."));
}

void ControllerSetupModal::_save() {
    // Only the first Save counts: what changes while the dialog is closing
    // is not stored.
    if (phase_ != Phase::Open) {
        return;
    }
    phase_ = Phase::Closing;
    _polling = false;
    on_save_(entry_, Json(mapping_));
    _set_status(QStringLiteral("Saved!"));
    platform_.start_timer(this, CLOSE_AFTER_SAVE_MS, [this] { _close_after_save(); });
}

void ControllerSetupModal::_close_after_save() {
    // Cancel or the close box may have come first.
    if (phase_ != Phase::Closed) {
        accept();
    }
}

void ControllerSetupModal::done(int result) {
    // Cancel, Escape, the close box and the timer after Save all end here; a
    // pending poll then finds nothing to do, and an open key chooser goes too.
    phase_ = Phase::Closed;
    _polling = false;
    for (KeyChooserModal* chooser : findChildren<KeyChooserModal*>()) {
        chooser->close();
    }
    QDialog::done(result);
}

void ControllerSetupModal::_set_status(const QString& text) { status_->setText(text); }

void ControllerSetupModal::_look_up_pad() {
    // Finding the pad may wait for the controller support to be set up.
    platform_.start_worker(jobs_, [&platform = platform_, dialog = QPointer(this)](std::stop_token) {
        std::optional<std::string> name = platform.connected_pad_name();
        platform.post(qApp, [dialog, name = std::move(name)] {
            if (dialog == nullptr) {
                return;
            }
            dialog->pad_->setText(name ? QStringLiteral("Bindings follow %1.").arg(QString::fromStdString(*name))
                                       : QStringLiteral("No controller connected: bindings follow the Xbox layout."));
            dialog->pad_->show();
        });
    });
}

void ControllerSetupModal::show_shipped_map(const std::filesystem::path& file) {
    shipped_map_ = file;
    _show_shipped_notice();
}

void ControllerSetupModal::_show_shipped_notice() {
    if (!shipped_map_) {
        return;
    }
    // A launch takes the game's own map whenever it binds any input.
    const QString file = QString::fromStdString(shipped_map_->filename().string());
    shipped_->setText(has_usable_pair(mapping_)
                          ? QStringLiteral("Your keys here are used instead of DOSBox Staging's own map for this "
                                           "game (%1).")
                                .arg(file)
                          : QStringLiteral("No input has a key here: DOSBox Staging's own map for this game (%1) "
                                           "will be used.")
                                .arg(file));
    shipped_->show();
}

KeyChooserModal::KeyChooserModal(QWidget* parent, const QString& detected_label, std::string_view current,
                                 OnChoose on_choose)
    : QDialog(parent), on_choose_(std::move(on_choose)) {
    setWindowTitle(QStringLiteral("Choose DOSBox Key"));
    ui::style_dialog(*this, 300, 400);

    auto* layout = tight_layout<QVBoxLayout>(this, 12);
    layout->addWidget(label(QStringLiteral("Assign %1 to:").arg(detected_label), 11, ui::TEXT, this));
    layout->addSpacing(4);

    list_ = new QListWidget();
    layout->addWidget(ui::framed_list(*list_, 11, this), 1);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const std::string_view key : DOSBOX_KEYS) {
        ui::add_row(*list_, qstr(key));
    }
    ui::confirm_on_double_click(*list_, [this] { _confirm(); });
    layout->addSpacing(8);

    // OK alone: Escape leaves the key as it was, as the close box does.
    QDialogButtonBox* buttons = ui::button_box(*this);
    ui::add_button(*buttons, QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &KeyChooserModal::_confirm);
    layout->addWidget(buttons, 0, Qt::AlignHCenter);

    list_->setFocus();
    ui::present_dialog(*this);
    // The current key starts selected, and the list scrolls it into view; a
    // stored text that is no key of the list selects nothing.
    if (const std::optional<size_t> row = key_choice_row(current)) {
        list_->setCurrentRow(static_cast<int>(*row));
    }
}

void KeyChooserModal::_confirm() {
    ui::accept_with_selected_row(*this, *list_,
                                 [on_choose = on_choose_](size_t row) { on_choose(std::string(DOSBOX_KEYS[row])); });
}

}  // namespace tavrin

// The dialogs are declared in a header whose name the source does not share.
#include "moc_controller_setup_modal.cpp"
