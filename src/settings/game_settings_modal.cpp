/*
 * Runs the dialog that edits one game's settings, by hand or from a games database record. The
 * widgets hold the edits; they reach the dialog's own entry only in _save, which first has
 * _check_values judge the cycles and the memory and then hands the entry to the callback. A search
 * keeps its matches in the same order as the rows that show them. Applying a row copies the
 * record's values into the form and goes on through _save, so typed and applied values pass the
 * same checks.
 */
#include "settings/game_settings_modal.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/game_values.h"
#include "dialogs/dialog_layout.h"
#include "launch/run_config.h"
#include "settings/dosbox_settings_panel.h"
#include "ui/style.h"

namespace tavrin {

namespace {

// Limits the rows shown and the matches kept, not the number of results the status line reports.
constexpr size_t MAX_RESULT_ROWS = 20;
// A search starts by itself once this many characters are typed.
constexpr qsizetype LIVE_SEARCH_CHARS = 3;
// Goes into the memory field when an applied record names no size.
constexpr long long DEFAULT_MEMSIZE = 16;
// A value DOSBox cannot take.
const QString REFUSED_RED = QStringLiteral("#b3261e");
// Doubles as a sign that the cycles were accepted: _save compares the note with this text to
// choose the field that gets the focus.
const QString CYCLES_HINT = QStringLiteral("e.g.  3000  |  max  |  max limit 35000");

QString qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* label(const QString& text, int points, bool bold, const QString& colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(ui::ui_font(points, bold));
    l->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colour, ui::BG));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// A form label: 14 characters wide, 5 pixels of space above and below.
QLabel* form_label(const QString& text, QWidget* parent) {
    QLabel* l = label(text, 11, false, ui::TEXT, parent);
    l->setContentsMargins(0, 5, 0, 5);
    l->setFixedWidth(l->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 14);
    return l;
}

QLineEdit* form_entry(const QString& text, QWidget* parent) {
    auto* entry = new QLineEdit(text, parent);
    ui::style_entry(*entry, 11, 2);
    return entry;
}

QCheckBox* form_check_box(bool ticked, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setChecked(ticked);
    box->setStyleSheet(QStringLiteral("QCheckBox, QCheckBox:hover { background: %1; }").arg(ui::BG));
    return box;
}

// "  {title}   [{cycles} cycles / {mem}MB]" (the list adds the two blanks in
// front), with a question mark for a missing value.
QString result_row(const ExodosMatch& match) {
    const std::optional<long long> memsize = exodos_memsize(match.record);
    // A record titled "Doom" with "max" cycles and 8 MB reads "Doom   [max cycles / 8MB]"; without
    // a title its key stands in. The three texts go into one arg call, so a title that itself
    // holds "%2" is not filled in by a later one.
    return QStringLiteral("%1   [%2 cycles / %3MB]")
        .arg(qs(exodos_title(match.record).value_or(match.key)), qs(exodos_cycles(match.record).value_or("?")),
             memsize ? QString::number(*memsize) : QStringLiteral("?"));
}

}  // namespace

GameSettingsModal::GameSettingsModal(QWidget* parent, const Entry& entry, std::shared_ptr<const GamesDatabase> games,
                                     OnSave on_save)
    : QDialog(parent), entry_(make_entry(*entry)), games_(std::move(games)), on_save_(std::move(on_save)) {
    // The build reads the entry for the form and asks the database for a match, so both members
    // must be set by now. It also creates the cycles entry that gets the focus below.
    _build();
    ui::present_dialog(*this);
    // The focus goes in once the dialog is open: given before, the opening
    // hands it over as Tab does, which selects the text.
    cycles_entry_->setFocus();
}

// Names the fields _save may write or take out: "emulator" and "dosbox_settings" through the
// panel, the others by itself. It has to stay in step with _save; "cd_exe" is listed under the
// same condition under which the form creates its field.
std::vector<const char*> GameSettingsModal::edited_fields(const Json& entry) {
    std::vector<const char*> fields = {"cycles", "memsize", "xms", "ems", "exe_args", "emulator", "dosbox_settings"};
    if (is_disc_game(entry)) {
        fields.push_back("cd_exe");
    }
    return fields;
}

void GameSettingsModal::_build() {
    setWindowTitle(QStringLiteral("Game Settings \u2014 %1").arg(qs(entry_name(*entry_))));
    ui::style_dialog(*this, 480, 760);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 8);
    layout->setSpacing(0);
    layout->addWidget(_build_match_line());
    layout->addSpacing(10);
    layout->addWidget(ui::separator(this));
    layout->addSpacing(10);
    layout->addLayout(_build_form());
    layout->addSpacing(10);
    dosbox_panel_ = new DosboxSettingsPanel(*entry_, this);
    // The panel and the result list both have stretch 1 and so share the height left over; the
    // other parts keep their own.
    layout->addWidget(dosbox_panel_, 1);
    layout->addSpacing(10);
    layout->addWidget(ui::separator(this));
    layout->addSpacing(10);
    QDialogButtonBox* buttons = ui::dialog_buttons(*this, QStringLiteral("\U0001f4be  Save"), QStringLiteral("Cancel"));
    // Save leads to _save and not straight to accept(), so that a refused value can keep the
    // dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &GameSettingsModal::_save);
    layout->addWidget(buttons, 0, Qt::AlignLeft);
    layout->addSpacing(12);
    layout->addWidget(ui::separator(this));
    layout->addSpacing(10);
    layout->addWidget(label(QStringLiteral("Search ExoDOS Database"), 11, true, ui::TEXT, this));
    layout->addSpacing(6);
    layout->addLayout(_build_search_row());
    layout->addSpacing(6);

    result_list_ = new QListWidget();
    layout->addWidget(ui::framed_list(*result_list_, 11, this), 1);
    result_list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    result_list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    result_list_->installEventFilter(this);
    ui::confirm_on_double_click(*result_list_, [this] { _apply_result(); });
    layout->addSpacing(12);

    // A single ampersand would underline the S and make Alt+S press it.
    auto* apply = ui::pill_button(QStringLiteral("\u2713  Apply && Save"), this);
    connect(apply, &QPushButton::clicked, this, [this] { _apply_result(); });
    layout->addWidget(apply, 0, Qt::AlignLeft);
    layout->addSpacing(8);
    status_line_ = label(QString(), 9, false, ui::MUTED, this);
    layout->addWidget(status_line_);
}

// The match only informs: the form shows the entry's own values until the user applies a search
// result. A record without a title is shown under the game's name.
QWidget* GameSettingsModal::_build_match_line() {
    // Worked out once: the line stays as it is while the dialog is open.
    const std::optional<ExodosMatch> match = games_->current()->lookup(entry_name(*entry_));
    if (match) {
        const std::string title = exodos_title(match->record).value_or(entry_name(*entry_));
        match_line_ = label(QStringLiteral("ExoDOS match: %1").arg(qs(title)), 9, true, ui::MATCH_GREEN, this);
    } else {
        match_line_ =
            label(QStringLiteral("No ExoDOS match \u2014 set manually or search below"), 9, true, ui::MUTED, this);
    }
    return match_line_;
}

// Labels go in column 0 and fields in column 1, which takes the spare width. The notes on cycles
// and memory each have the row below their field, rows 1 and 3.
QLayout* GameSettingsModal::_build_form() {
    const Json& e = *entry_;
    auto* form = new QGridLayout();
    form->setContentsMargins(0, 0, 0, 0);
    form->setHorizontalSpacing(0);
    form->setVerticalSpacing(0);
    form->setColumnStretch(1, 1);

    cycles_entry_ = form_entry(qs(entry_cycles(e)), this);
    form->addWidget(form_label(QStringLiteral("CPU Cycles:"), this), 0, 0);
    form->addWidget(cycles_entry_, 0, 1);
    cycles_note_ = label(CYCLES_HINT, 8, false, ui::MUTED, this);
    cycles_note_->setWordWrap(true);
    form->addWidget(cycles_note_, 1, 1);

    mem_entry_ = form_entry(qs(entry_text(e, "memsize", "16")), this);
    form->addWidget(form_label(QStringLiteral("Mem (MB):"), this), 2, 0);
    form->addWidget(mem_entry_, 2, 1);
    mem_note_ = label(QString(), 8, false, ui::MUTED, this);
    mem_note_->setWordWrap(true);
    form->addWidget(mem_note_, 3, 1);
    // Connected only now that both notes exist, because _check_values writes both of them
    // whichever field has changed.
    for (QLineEdit* entry : {cycles_entry_, mem_entry_}) {
        connect(entry, &QLineEdit::textChanged, this, [this] { _check_values(); });
    }
    // Setting the first texts triggered no check, so this call marks a value in the entry that
    // DOSBox cannot take as soon as the dialog opens.
    _check_values();

    // A disc game runs the executable named here; the disc import leaves it
    // to be set in this dialog when it finds none.
    if (is_disc_game(e)) {
        disc_exe_entry_ = form_entry(qs(entry_string(e, "cd_exe")), this);
        form->addWidget(form_label(QStringLiteral("Disc EXE:"), this), 4, 0);
        form->addWidget(disc_exe_entry_, 4, 1);
    }

    // Typed after the game's program when it starts ("-cdrom", "/nosound").
    args_entry_ = form_entry(qs(entry_string(e, "exe_args")), this);
    form->addWidget(form_label(QStringLiteral("Arguments:"), this), 4, 0);
    form->addWidget(args_entry_, 4, 1);

    // XMS and EMS count as on when the entry does not say, and a save then writes them out as
    // true.
    xms_box_ = form_check_box(entry_bool(e, "xms", true), this);
    form->addWidget(form_label(QStringLiteral("XMS:"), this), 5, 0);
    form->addWidget(xms_box_, 5, 1, Qt::AlignLeft);
    ems_box_ = form_check_box(entry_bool(e, "ems", true), this);
    form->addWidget(form_label(QStringLiteral("EMS:"), this), 6, 0);
    form->addWidget(ems_box_, 6, 1, Qt::AlignLeft);
    return form;
}

QLayout* GameSettingsModal::_build_search_row() {
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    search_entry_ = form_entry(QString(), this);
    // Lets eventFilter see this entry's keys before the entry does, for the live search and for
    // Return.
    search_entry_->installEventFilter(this);
    row->addWidget(search_entry_, 1);
    row->addSpacing(8);
    auto* search = ui::pill_button(QStringLiteral("Search"), this);
    connect(search, &QPushButton::clicked, this, [this] { _do_search(); });
    row->addWidget(search);
    return row;
}

// Handles keys of the search entry and the result list. The live search waits for the release of a
// key: by then the entry has taken in the character, while at the press its text would still be
// the old one. Returning true for Return ends the event here, so it does not go on to the default
// button and save the dialog.
bool GameSettingsModal::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_entry_ && event->type() == QEvent::KeyRelease) {
        _on_key();
    }
    // Return searches in the search entry and applies in the result list;
    // anywhere else it goes to the default button, Save.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool is_return = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (is_return && watched == search_entry_) {
            _do_search();
            return true;
        }
        if (is_return && watched == result_list_) {
            _apply_result();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void GameSettingsModal::_on_key() {
    // Every key counts, arrows and Shift too; the length is that of the text
    // as typed, blanks included, in characters.
    if (search_entry_->text().toUcs4().size() >= LIVE_SEARCH_CHARS) {
        _do_search();
    }
}

void GameSettingsModal::_do_search() {
    const QString query = search_entry_->text().trimmed();
    // Returns before anything is touched, so the results of the last search stay in the list.
    if (query.isEmpty()) {
        return;
    }
    // Asks for the current reading at each search, so a database file replaced while the dialog is
    // open is used here, although the match line keeps its first answer.
    std::vector<ExodosMatch> matches = games_->current()->search(query.toStdString());
    const size_t total = matches.size();
    // Of 25 matches 20 stay, and 7 stay 7: the smaller number keeps resize from adding empty
    // matches. The total is taken before the cut because the status line reports it.
    matches.resize(std::min(total, MAX_RESULT_ROWS));
    search_matches_ = std::move(matches);

    // The list is emptied even when nothing was found, so no row is left whose match is gone from
    // `search_matches_`.
    result_list_->clear();
    if (search_matches_.empty()) {
        status_line_->setText(QStringLiteral("No matches found."));
        return;
    }
    for (const ExodosMatch& match : search_matches_) {
        ui::add_row(*result_list_, result_row(match));
    }
    // With the first row selected, Apply works at once without a click in the list.
    result_list_->setCurrentRow(0);
    status_line_->setText(QStringLiteral("%1 result(s) \u2014 double-click or Apply to use").arg(total));
}

// Fills the form from the selected record and saves at once. Nothing happens without a selection,
// as before the first search or after one that found nothing.
void GameSettingsModal::_apply_result() {
    const QList<QListWidgetItem*> selected = result_list_->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    // The row number serves as the index into `search_matches_`; this holds because _do_search
    // adds one row per match, in order, and replaces both together.
    const auto row = static_cast<size_t>(result_list_->row(selected.front()));
    const Json& record = search_matches_.at(row).record;
    const std::optional<long long> memsize = exodos_memsize(record);
    // Gaps in the record are filled with "auto" and 16 MB, so no cycles or memory of the earlier
    // settings are left mixed with the record's. Arguments, the disc executable and the DOSBox
    // panel are not touched.
    cycles_entry_->setText(qs(exodos_cycles(record).value_or("auto")));
    mem_entry_->setText(QString::number(memsize.value_or(DEFAULT_MEMSIZE)));
    xms_box_->setChecked(exodos_xms(record));
    ems_box_->setChecked(exodos_ems(record));
    // If the record holds a value DOSBox cannot take, _save refuses it as it would a typed one:
    // the dialog stays open with the record's values in the form.
    _save();
}

// Judges both fields and rewrites both notes at each call, so a warning goes away as soon as its
// value is mended. True only when both values fit; it changes the notes but never the entry.
bool GameSettingsModal::_check_values() {
    const auto show = [](QLabel* note, const QString& text, const QString& colour) {
        note->setText(text);
        note->setStyleSheet(QStringLiteral("color: %1; background: %2;").arg(colour, ui::BG));
    };
    // An empty text leaves the cycles to DOSBox's own setting.
    const std::string cycles = cycles_entry_->text().trimmed().toStdString();
    // The cycles are trimmed here exactly as _save trims them, so the text judged is the text
    // stored.
    const bool cycles_fit = cycles.empty() || dosbox_cycles_setting(cycles).has_value();
    if (cycles_fit) {
        show(cycles_note_, CYCLES_HINT, ui::MUTED);
    } else {
        show(cycles_note_,
             QStringLiteral("DOSBox cannot take this. Cycles are a number (3000), auto, max, max with a share "
                            "(max 80%) or max limit with a number (max limit 35000)."),
             REFUSED_RED);
    }

    const std::optional<long long> memsize = parse_whole_number(mem_entry_->text().toStdString());
    // A text that is no whole number gives no value and is refused like one out of range. The
    // range is tested before snap_memsize, which therefore gets only numbers within the limits.
    const bool mem_fits = memsize && *memsize >= LEAST_MEMSIZE && *memsize <= MOST_MEMSIZE;
    if (!mem_fits) {
        show(mem_note_,
             QStringLiteral("DOSBox cannot take this. Memory is a whole number of megabytes from %1 to %2.")
                 .arg(LEAST_MEMSIZE)
                 .arg(MOST_MEMSIZE),
             REFUSED_RED);
    } else {
        const int used = snap_memsize(*memsize);
        QString text;
        if (used != *memsize) {
            text = QStringLiteral("DOSBox gets %1 MB: it offers 1, 2, 4, 8, 16, 32, 64, 128, 256 or 384.").arg(used);
        }
        // Both sentences can apply to one number, and the blank goes between them only when the
        // first is there. A size that is offered as typed and is not above the classic limit
        // leaves the note empty.
        if (used > CLASSIC_MAX_MEMSIZE) {
            text += QStringLiteral("%1Classic DOSBox gets at most %2 MB.")
                        .arg(text.isEmpty() ? QString() : QStringLiteral(" "))
                        .arg(CLASSIC_MAX_MEMSIZE);
        }
        show(mem_note_, text, ui::MUTED);
    }
    return cycles_fit && mem_fits;
}

void GameSettingsModal::_save() {
    // Nothing is written until both values have passed, so a refused save leaves the entry as it
    // was. When both are refused, the focus goes to the cycles.
    if (!_check_values()) {
        // The notes say what DOSBox takes; the dialog stays open on the
        // value to mend.
        const bool cycles_refused = cycles_note_->text() != CYCLES_HINT;
        (cycles_refused ? cycles_entry_ : mem_entry_)->setFocus();
        return;
    }
    Json& e = *entry_;
    // Empty cycles are stored as an empty text and not taken out, unlike empty arguments below.
    e["cycles"] = cycles_entry_->text().trimmed().toStdString();
    // Needs no test of its own: _check_values has just parsed the same text and found a number.
    // The number is stored as typed, so 20 stays 20 even though the note names the size DOSBox
    // gets.
    e["memsize"] = *parse_whole_number(mem_entry_->text().toStdString());
    e["xms"] = xms_box_->isChecked();
    e["ems"] = ems_box_->isChecked();
    // The field exists only for a disc game, so saving any other game adds no "cd_exe" to its
    // entry.
    if (disc_exe_entry_ != nullptr) {
        e["cd_exe"] = disc_exe_entry_->text().trimmed().toStdString();
    }
    // No arguments are no field, as in a library from before there were any.
    if (const QString args = args_entry_->text().trimmed(); args.isEmpty()) {
        e.erase("exe_args");
    } else {
        e["exe_args"] = args.toStdString();
    }
    dosbox_panel_->store_into(e);
    // Accepting closes this dialog and schedules its deletion: take what the
    // callback needs first.
    const OnSave on_save = on_save_;
    const Entry entry = entry_;
    accept();
    // Reached only by a save that passed the checks; after a cancel the callback does not run.
    on_save(entry);
}

}  // namespace tavrin
