/*
 * Builds the main window and turns clicks, menu choices and dropped files into calls on
 * `requests`, which do the actual work. The list is a filtered and sorted view: `refresh_list`
 * fills `_filtered_indices` with positions in the library, so row r shows game
 * `_filtered_indices[r]`. Selection lookups go back through that table, so the table and the rows
 * have to change together. `eventFilter` sees the events of the window, the search box and the
 * list's viewport before those widgets do. The constructor builds the widgets before it places the
 * window, because placing measures the finished layout.
 */
#include "window/app.h"

#include <QApplication>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "launch/captures.h"
#include "ui/style.h"
#include "ui/window_settings.h"
#include "window/logo.h"
#include "window/window_keys.h"

namespace tavrin {

namespace {

// The height the window first opens with, where the screen has room for it.
constexpr int START_HEIGHT = 860;
// The list gives up its rows before any control leaves a small screen; a
// few rows stay.
constexpr int LEAST_LIST_HEIGHT = 96;
// The title bar the window manager adds, not known before the window shows.
constexpr int TITLE_BAR_ALLOWANCE = 40;

// Web addresses are skipped and folders count as local files. An empty result tells the drop code
// that there is nothing to import.
std::vector<std::filesystem::path> local_files(const QMimeData* mime) {
    std::vector<std::filesystem::path> out;
    if (mime == nullptr) {
        return out;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            out.emplace_back(QFile::encodeName(url.toLocalFile()).toStdString());
        }
    }
    return out;
}

}  // namespace

const QString App::PLACEHOLDER = QStringLiteral("Search games...");
const QString App::HINT = QStringLiteral("Double-click to launch  \u00b7  Right-click to change EXE or remove");
const QString App::RUNNING_MARK = QStringLiteral("   \u25b6 running");

App::App(const Paths& paths, const LibraryStore& library, const RunningGames& running, ui::WindowSettings& settings)
    : library_(library),
      games_dir_(paths.GAMES_DIR),
      captures_dir_(paths.CAPTURES_DIR),
      running_(running),
      settings_(settings) {
    root_ = new QWidget();
    _setup_window(paths);
    _build_ui(paths);
    new WindowKeys(*this, [this](const QPoint& at) { _show_context_menu(at); });
    // Needs the layout `_build_ui` made, whose minimum size it reads.
    _place_window();
    // The list, not the search box, starts with the focus, so the box shows
    // its placeholder.
    listbox->setFocus();
    // Comes last, when the list, the details and the Launch button exist, since it updates all
    // three. It also selects the first game.
    refresh_list();
}

App::~App() {
    // The widgets die with the window; no event of their teardown may reach
    // this filter, which would call into a half-destroyed list.
    search_box->removeEventFilter(this);
    list_viewport_->removeEventFilter(this);
    root_->removeEventFilter(this);
    delete root_;
}

void App::_setup_window(const Paths& paths) {
    root_->setWindowTitle(QStringLiteral("Tavrin"));
    QPalette pal = root_->palette();
    pal.setColor(QPalette::Window, QColor(ui::BG));
    root_->setPalette(pal);
    root_->setAutoFillBackground(true);
    const QString icon_file = QFile::decodeName(paths.ICON_FILE.c_str());
    if (QFile::exists(icon_file)) {
        const QIcon icon(icon_file);
        if (!icon.isNull()) {
            root_->setWindowIcon(icon);
        }
    }
}

void App::_place_window() {
    // With wide fonts the button bar needs more than 520 pixels; the window
    // is then as wide as its controls, so no label is cut off.
    const QSize least = root_->layout()->minimumSize();
    // Controls that need 610 pixels give a window 610 wide; controls that need 480 still give 520.
    const int width = std::max(520, least.width());
    root_->setMinimumSize(width, least.height());
    // Put back within the screen it opens on.
    if (!settings_.geometry().isEmpty() && root_->restoreGeometry(settings_.geometry())) {
        return;
    }
    // Reached when no geometry is remembered or Qt rejects the remembered one.
    const QScreen* screen = root_->screen();
    const int room = screen != nullptr ? screen->availableGeometry().height() - TITLE_BAR_ALLOWANCE : START_HEIGHT;
    // A screen with 768 usable pixels leaves 728, taken as it is when the controls need less. One
    // with 1080 leaves 1040, and the height stops at 860.
    root_->resize(width, std::clamp(room, least.height(), START_HEIGHT));
}

void App::_build_ui(const Paths& paths) {
    auto* layout = new QVBoxLayout(root_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    _build_menu_bar();
    layout->setMenuBar(menu_bar);
    layout->addSpacing(18);
    layout->addWidget(_build_logo(paths), 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    // The one item with a stretch factor, so spare height goes to the list area and not to the
    // bars around it.
    layout->addWidget(_build_list(), 1);
    layout->addWidget(_build_buttons());
    layout->addWidget(_build_batch_bar());

    hint_label = new QLabel(HINT, root_);
    hint_label->setObjectName(QStringLiteral("hint"));
    hint_label->setFont(ui::ui_font(9, true));
    hint_label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::TEXT));
    hint_label->setAlignment(Qt::AlignHCenter);
    // A long text is shortened, never widens the window.
    hint_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(hint_label);
    layout->addSpacing(6);

    // Archives dropped anywhere on the window are imported.
    root_->setAcceptDrops(true);
    root_->installEventFilter(this);
}

// Shares the label with the hint and the import progress, so the next `show_imports` replaces the
// text. It is fitted to the width at the time of the call, for example 468 pixels in a window 520
// wide, and is not fitted again on a resize.
void App::show_status(const QString& text) {
    hint_label->setText(hint_label->fontMetrics().elidedText(text, Qt::ElideMiddle, root_->width() * 9 / 10));
}

void App::_build_menu_bar() {
    menu_bar = new QMenuBar(root_);
    menu_bar->setFont(ui::ui_font(10));
    QMenu* help = menu_bar->addMenu(QStringLiteral("&Help"));
    // The lambda looks up `requests` only when the entry is chosen, so the handler may be set
    // after the constructor has run. The buttons below work the same way.
    help->addAction(QStringLiteral("&About Tavrin"), this, [this] { requests.about(); });
}

// A batch takes precedence over `running`. Without one, the label shows the hint for no import,
// the name for a single one, and the number for several.
void App::show_imports(const std::vector<std::string>& running, const ImportBatch* batch) {
    batch_bar->setVisible(batch != nullptr);
    if (batch != nullptr) {
        batch_progress->setRange(0, static_cast<int>(batch->total()));
        // The bar counts finished imports while the text counts started ones. With 10 archives, 5
        // started and 3 finished, the bar stands at 3 of 10 and the text says 5 of 10.
        batch_progress->setValue(static_cast<int>(batch->finished()));
        const QString text =
            batch->stopping ? QStringLiteral("Stopping: waiting for %1 running imports to finish").arg(batch->running)
                            : QStringLiteral("Importing %1 of %2 \u2014 %3")
                                  .arg(batch->started)
                                  .arg(batch->total())
                                  .arg(QFile::decodeName(batch->latest.c_str()));
        hint_label->setText(hint_label->fontMetrics().elidedText(text, Qt::ElideMiddle, root_->width() * 9 / 10));
    } else if (running.empty()) {
        hint_label->setText(HINT);
    } else if (running.size() == 1) {
        // Only the name is shortened, to two thirds of the window's width, so that the words
        // around it stay whole.
        const QString name = hint_label->fontMetrics().elidedText(QFile::decodeName(running.front().c_str()),
                                                                  Qt::ElideMiddle, root_->width() * 2 / 3);
        hint_label->setText(QStringLiteral("Importing %1...").arg(name));
    } else {
        hint_label->setText(QStringLiteral("Importing %1 games...").arg(running.size()));
    }
}

void App::bring_to_front() {
    // Clears only the minimized bit, so a window that was maximized comes back maximized. Raising
    // alone would not bring back a minimized window.
    root_->setWindowState((root_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    root_->show();
    root_->raise();
    root_->activateWindow();
}

QWidget* App::_build_logo(const Paths& paths) {
    logo_label = new QLabel(root_);
    logo_label->setObjectName(QStringLiteral("logo"));
    logo_img = ui::load_logo(QFile::decodeName(paths.LOGO_FILE.c_str()));
    // A logo that gives no picture is replaced by the program's name in large type.
    if (!logo_img.isNull()) {
        logo_label->setPixmap(logo_img);
    } else {
        logo_label->setText(QStringLiteral("Tavrin"));
        logo_label->setFont(ui::ui_font(28, true));
        logo_label->setStyleSheet(QStringLiteral("color: %1;").arg(ui::TEXT));
    }
    return logo_label;
}

QWidget* App::_build_list() {
    auto* area = new QWidget(root_);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(12, 0, 12, 8);
    layout->setSpacing(0);

    search_box = new QLineEdit(area);
    ui::style_entry(*search_box, 12, 5);
    // The placeholder is the box's own, never its text, so no edit (a key,
    // Backspace, a paste, an input method) can take it for a query.
    search_box->setPlaceholderText(PLACEHOLDER);
    QPalette pal = search_box->palette();
    pal.setColor(QPalette::PlaceholderText, QColor(ui::MUTED));
    search_box->setPalette(pal);
    search_box->installEventFilter(this);
    // textEdited reports the user's edits only. Changes made by code, such as the clear on Escape,
    // do not come here and have to refresh the list themselves.
    connect(search_box, &QLineEdit::textEdited, this, [this] {
        // The placeholder shown by Escape goes with the first edit, as it
        // would had the box been focused anew.
        search_box->setPlaceholderText({});
        refresh_list(search_text());
    });
    // The order of the list, beside the search box: no height of its own.
    sort_box = new QComboBox(area);
    sort_box->setObjectName(QStringLiteral("sort"));
    sort_box->setFont(ui::ui_font(10));
    sort_box->setToolTip(QStringLiteral("The order of the list"));
    for (const auto& [label, key] : {std::pair{QStringLiteral("Name"), SortKey::Name},
                                     std::pair{QStringLiteral("Last Played"), SortKey::LastPlayed},
                                     std::pair{QStringLiteral("Date Added"), SortKey::DateAdded}}) {
        // The key travels as the item's data, so the place or wording of an item can change
        // without changing what `sort` returns.
        sort_box->addItem(label, static_cast<int>(key));
    }
    sort_box->setCurrentIndex(sort_box->findData(static_cast<int>(settings_.sort())));
    // `activated` comes only when the user chooses an item. Neither the index set above nor
    // `set_sort` triggers it, so they do not write the settings.
    connect(sort_box, &QComboBox::activated, this, [this] {
        // Refreshes first, with the box already showing the new order, which `refresh_list` reads
        // through `sort`.
        refresh_keeping_view();
        settings_.set_sort(sort());
    });
    auto* search_row = new QHBoxLayout();
    search_row->setContentsMargins(0, 0, 0, 0);
    search_row->setSpacing(6);
    search_row->addWidget(search_box, 1);
    search_row->addWidget(sort_box);
    layout->addLayout(search_row);
    layout->addSpacing(6);

    listbox = new QListView();
    list_model = new ui::GameListModel(listbox);
    listbox->setModel(list_model);
    // Lets Qt take one row's size for all of them instead of measuring each of a long list.
    listbox->setUniformItemSizes(true);
    listbox->setMinimumHeight(LEAST_LIST_HEIGHT);
    listbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // `framed_list` gives the list its parent and also sets single selection, so the wider
    // selection mode has to be set after this call.
    layout->addWidget(ui::framed_list(*listbox, 13, area), 1);
    // Several games may be chosen at once (Ctrl and Shift with a click or
    // the arrows), for Remove.
    listbox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addSpacing(6);
    details = new ui::DetailsPanel(area);
    details->open_folder = [this] {
        // Asks for the selection at the moment of the click, so the panel need not remember which
        // game it shows.
        if (const Entry entry = selected_entry()) {
            requests.open_folder(entry);
        }
    };
    layout->addWidget(details);
    listbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt delivers the mouse events of an item view to its viewport, so a filter on the list itself
    // would miss the clicks on rows.
    list_viewport_ = listbox->viewport();
    list_viewport_->installEventFilter(this);
    // Setting a model gives the view a new selection model, so this connection has to follow
    // setModel. Setting another model later would need it made again.
    connect(listbox->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { _on_select(); });
    return area;
}

QWidget* App::_build_buttons() {
    auto* bar = new QWidget(root_);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(14, 0, 14, 4);
    layout->setSpacing(0);
    auto make = [bar](const QString& label) { return ui::pill_button(label, bar); };
    btn_launch = make(QStringLiteral("\u25b6  Launch"));
    btn_add_zip = make(QStringLiteral("\uff0b  Add Zip"));
    btn_add_cd = make(QStringLiteral("\U0001f4bf  Add CD"));
    btn_controller = make(QStringLiteral("\U0001f3ae  Controller"));
    btn_remove = make(QStringLiteral("\U0001f5d1  Remove"));
    // Disabled until `_on_select` finds a selected game.
    btn_launch->setEnabled(false);
    layout->addWidget(btn_launch);
    layout->addSpacing(6);
    layout->addWidget(btn_add_zip);
    layout->addSpacing(6);
    layout->addWidget(btn_add_cd);
    layout->addSpacing(6);
    layout->addWidget(btn_controller);
    // Takes the spare width, which keeps Remove at the right edge, apart from the other buttons.
    layout->addStretch(1);
    layout->addWidget(btn_remove);

    connect(btn_launch, &QPushButton::clicked, this, [this] {
        if (const Entry entry = selected_entry()) {
            requests.launch(entry);
        }
    });
    connect(btn_add_zip, &QPushButton::clicked, this, [this] { requests.add_archive(); });
    connect(btn_add_cd, &QPushButton::clicked, this, [this] { requests.add_cd(); });
    // Goes out even when no game is selected; the handler then gets a null entry. Launch, by
    // contrast, sends no request in that case.
    connect(btn_controller, &QPushButton::clicked, this, [this] { requests.controller(selected_entry()); });
    connect(btn_remove, &QPushButton::clicked, this, [this] { remove_selected(); });
    return bar;
}

QWidget* App::_build_batch_bar() {
    batch_bar = new QWidget(root_);
    auto* layout = new QHBoxLayout(batch_bar);
    layout->setContentsMargins(14, 6, 14, 0);
    layout->setSpacing(6);
    batch_progress = new QProgressBar(batch_bar);
    batch_progress->setTextVisible(false);
    batch_progress->setFixedHeight(10);
    batch_progress->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: 1px solid %2; }"
                                                 "QProgressBar::chunk { background: %3; }")
                                      .arg(ui::LIST_BG, ui::BORDER, ui::MATCH_GREEN));
    btn_stop_batch = ui::pill_button(QStringLiteral("\u25a0  Stop"), batch_bar);
    layout->addWidget(batch_progress, 1);
    layout->addWidget(btn_stop_batch);
    connect(btn_stop_batch, &QPushButton::clicked, this, [this] { requests.stop_batch(); });
    // A hidden widget takes no room in the layout. `show_imports` shows the bar while there is a
    // batch and hides it afterwards.
    batch_bar->hide();
    return batch_bar;
}

// Rebuilds the rows for `query` and carries the selection over. Games are remembered as entries,
// not as rows, because filtering and sorting move the rows. When none of the remembered games is
// in the new list, the first row is selected.
void App::refresh_list(const QString& query) {
    // This and `kept` are read before anything changes: `_on_select` overwrites `selected_`, and
    // `selected_entries` needs the old `_filtered_indices` beside the old rows.
    const Entry keep = selected_;
    // The others of several selected games stay selected with it.
    const std::vector<Entry> kept = selected_entries();
    _filtered_indices.clear();
    // Matching ignores case and outer spaces: " Doom " becomes "doom" and finds "Doom II". A query
    // of spaces alone shows every game.
    const QString needle = query.trimmed().toLower();
    // Each row is made in one piece from the stored name: with thousands of
    // games this runs at start and on every key typed into the search box.
    auto row_text = [row = std::string("  ")](const Json& entry) mutable {
        const std::string* name = entry_string_in_place(entry, "name");
        // Cuts the previous name off but keeps the two leading spaces and the memory already
        // reserved. An entry without a name gives a row of just those spaces.
        row.resize(2);
        if (name) {
            row += *name;
        }
        return QString::fromStdString(row);
    };
    const Library& games = library_.games();
    for (size_t i = 0; i < games.size(); ++i) {
        // With no query the first test settles it, and no name is converted or lowered here.
        if (!needle.isEmpty() && !row_text(*games[i]).sliced(2).toLower().contains(needle)) {
            continue;
        }
        _filtered_indices.push_back(i);
    }
    // Sorts the positions, not the games, so the library's own order stays as it is.
    sort_indices(games, sort(), _filtered_indices);
    std::vector<QString> rows;
    rows.reserve(_filtered_indices.size());
    for (const size_t i : _filtered_indices) {
        QString shown = row_text(*games[i]);
        // The first test spares the id lookup for every row while no game runs.
        if (!running_.empty() && running_.running(entry_id(*games[i]))) {
            // Added after filtering, so a search for "running" does not find a game because of its
            // mark.
            shown += RUNNING_MARK;
        }
        rows.push_back(std::move(shown));
    }
    list_model->set_rows(std::move(rows));
    // Called directly so that `selected_`, the Launch button and the details follow the new rows
    // without depending on a signal from the selection model.
    _on_select();
    if (kept.size() > 1) {
        QItemSelection others;
        for (size_t row = 0; row < _filtered_indices.size(); ++row) {
            if (std::find(kept.begin(), kept.end(), games[_filtered_indices[row]]) != kept.end()) {
                const QModelIndex index = list_model->index(static_cast<int>(row));
                others.select(index, index);
            }
        }
        // One call for all rows, so the selection change is reported once and not once for each
        // game.
        listbox->selectionModel()->select(others, QItemSelectionModel::Select);
    }
    // With games A, B and C selected and B the main one, all three are selected again above and B
    // becomes the current row here. ClearAndSelect would drop A and C, so it serves only when at
    // most one game was selected.
    _make_current(keep, kept.size() > 1 ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    // None of the remembered games passed the filter. An empty list stays without a selection,
    // which leaves Launch disabled.
    if (!listbox->selectionModel()->hasSelection() && list_model->rowCount() > 0) {
        listbox->selectionModel()->setCurrentIndex(list_model->index(0), QItemSelectionModel::ClearAndSelect);
    }
}

void App::set_emulator_name(const QString& name) {
    emulator_name_ = name;
    _show_details();
}

// The combo box itself holds the order in force; no separate member has to be kept in step with
// it.
SortKey App::sort() const { return static_cast<SortKey>(sort_box->currentData().toInt()); }

void App::set_sort(SortKey key) {
    sort_box->setCurrentIndex(sort_box->findData(static_cast<int>(key)));
    // Setting the index does not emit `activated`, so the refresh is asked for here. The order is
    // not written to the settings on this path.
    refresh_keeping_view();
}

void App::refresh_keeping_view() {
    // Making a row current can scroll the list to it, so the position is read before the refresh
    // and put back afterwards.
    const int scrolled = listbox->verticalScrollBar()->value();
    refresh_list(search_text());
    listbox->verticalScrollBar()->setValue(scrolled);
}

void App::select_game(const Entry& entry) { _make_current(entry, QItemSelectionModel::ClearAndSelect); }

// Leaves the selection untouched for a null entry and for a game the filter hides. `how` decides
// whether the row joins the selection or replaces it.
void App::_make_current(const Entry& entry, QItemSelectionModel::SelectionFlags how) {
    if (!entry) {
        return;
    }
    const Library& games = library_.games();
    for (size_t row = 0; row < _filtered_indices.size(); ++row) {
        if (games[_filtered_indices[row]] == entry) {
            listbox->selectionModel()->setCurrentIndex(list_model->index(static_cast<int>(row)), how);
            return;
        }
    }
}

// Gives a position in the library, not a row of the list: if row 0 shows the library's game 7, the
// result is 7.
std::optional<size_t> App::selected_index() const {
    const QItemSelectionModel& selection = *listbox->selectionModel();
    const QModelIndexList selected = selection.selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    // Of several selected games, the one the user came to last.
    const QModelIndex current = selection.currentIndex();
    // With rows 2, 5 and 7 selected and 5 current, row 5 is taken. A Ctrl-click that deselects row
    // 5 leaves it current but not selected, and then the first row Qt lists is taken.
    const int row = current.isValid() && selection.isSelected(current) ? current.row() : selected.front().row();
    // While `refresh_list` runs, the table is cleared before the rows are replaced, so a row may
    // for a moment have no position behind it.
    if (row < 0 || static_cast<size_t>(row) >= _filtered_indices.size()) {
        return std::nullopt;
    }
    return _filtered_indices[static_cast<size_t>(row)];
}

std::vector<Entry> App::selected_entries() const {
    QModelIndexList selected = listbox->selectionModel()->selectedRows();
    // Qt promises no order for the selected rows; sorting hands the games over as they stand in
    // the list.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<Entry> out;
    for (const QModelIndex& index : selected) {
        if (index.row() >= 0 && static_cast<size_t>(index.row()) < _filtered_indices.size()) {
            out.push_back(library_.games()[_filtered_indices[static_cast<size_t>(index.row())]]);
        }
    }
    return out;
}

void App::remove_selected() {
    if (const std::vector<Entry> games = selected_entries(); !games.empty()) {
        requests.remove(games);
    }
}

Entry App::selected_entry() const {
    const std::optional<size_t> index = selected_index();
    return index ? library_.games()[*index] : nullptr;
}

QString App::search_text() const {
    const QString text = search_box->text();
    // Text equal to the placeholder counts as no query.
    return text == PLACEHOLDER ? QString() : text;
}

// Brings what depends on the selection up to date. The `selected_` stored here is the game the
// next `refresh_list` tries to keep current.
void App::_on_select() {
    selected_ = selected_entry();
    btn_launch->setEnabled(selected_ != nullptr);
    _show_details();
}

void App::_show_details() {
    const Entry entry = selected_entry();
    if (!entry) {
        details->show_none();
        return;
    }
    // The screenshot is looked up on each call, so a newer capture appears at the next selection
    // or refresh.
    details->show_game(*entry, latest_screenshot(captures_folder(*entry, games_dir_, captures_dir_)), emulator_name_);
}

// Returning true keeps an event from the widget; false lets the widget handle it as usual.
bool App::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_box) {
        return _search_box_event(event);
    }
    if (watched == root_) {
        if (event->type() == QEvent::Close) {
            // On a refusal the event is both ignored and swallowed, so the window stays open and
            // its geometry is not stored.
            if (!requests.may_close()) {
                event->ignore();
                return true;
            }
            // Stored only once closing is agreed, while the window still has its final place and
            // size.
            settings_.set_geometry(root_->saveGeometry());
        }
        return _drop_event(event);
    }
    return watched == list_viewport_ && _list_mouse_event(event);
}

bool App::_list_mouse_event(QEvent* event) {
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    // The viewport's other events, such as painting, pass through untouched.
    if (mouse == nullptr) {
        return false;
    }
    // The right button is ours alone: the press must not move the selection,
    // the release opens the menu.
    if (mouse->button() == Qt::RightButton &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        return true;
    }
    if (mouse->button() == Qt::RightButton && event->type() == QEvent::MouseButtonRelease) {
        _show_context_menu(mouse->position().toPoint());
        return true;
    }
    // A double click on the empty space below the rows launches nothing, though a game may be
    // selected.
    if (mouse->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonDblClick &&
        listbox->indexAt(mouse->position().toPoint()).isValid()) {
        // The first click of the two has selected the row.
        if (const Entry entry = selected_entry()) {
            requests.launch(entry);
        }
    }
    // Events of the left button go on to the view, which does the selecting.
    return false;
}

bool App::_search_box_event(QEvent* event) {
    switch (event->type()) {
        // The box looks cleared while it has the focus and shows the
        // placeholder while it is empty without it.
        case QEvent::FocusIn:
            if (search_box->text().isEmpty()) {
                search_box->setPlaceholderText({});
            }
            break;
        case QEvent::FocusOut:
            if (search_box->text().isEmpty()) {
                search_box->setPlaceholderText(PLACEHOLDER);
            }
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // The box keeps the focus, so no focus event brings the placeholder back, and
                // clear emits no textEdited. Both the placeholder and the refresh are therefore
                // handled here.
                search_box->clear();
                search_box->setPlaceholderText(PLACEHOLDER);
                refresh_list();
                return true;
            }
            break;
        default:
            break;
    }
    return false;
}

// `viewport_pos` is relative to the list's viewport, for the mouse and for `WindowKeys` alike. A
// place without a row opens no menu.
void App::_show_context_menu(const QPoint& viewport_pos) {
    const QModelIndex index = listbox->indexAt(viewport_pos);
    if (!index.isValid()) {
        return;
    }
    // A row of several selected ones keeps them selected, for Remove;
    // any other becomes the only selected row.
    QItemSelectionModel& selection = *listbox->selectionModel();
    // NoUpdate moves the current row without touching the selection. Right-clicking one of three
    // selected games keeps all three; right-clicking a fourth leaves only that one selected.
    selection.setCurrentIndex(
        index, selection.isSelected(index) ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect);
    // The commands hold this entry and not the row, so they still concern the clicked game if the
    // list is refreshed while the menu is open.
    const Entry entry = library_.games()[_filtered_indices[static_cast<size_t>(index.row())]];

    auto* menu = new QMenu(root_);
    // The menu outlives this method, because popup returns at once; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTearOffEnabled(false);
    menu->setFont(ui::ui_font(11));
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: none; }"
                                       "QMenu::item { padding: 4px 16px; }"
                                       "QMenu::item:selected { background: %3; color: %2; }"
                                       "QMenu::separator { height: 1px; background: %4; }")
                            .arg(ui::BTN_BG, ui::TEXT, ui::SEL_BG, ui::BORDER));
    // Each entry shows the key that does the same from the list.
    auto add = [this, menu](const QString& label, const QKeySequence& keys, const std::function<void()>& command) {
        QAction* action = menu->addAction(label, this, command);
        action->setShortcut(keys);
        action->setShortcutVisibleInContextMenu(true);
    };
    add(QStringLiteral("\u270f  Rename"), WindowKeys::RENAME, [this, entry] { requests.rename(entry); });
    add(QStringLiteral("\u2699  Game Settings"), WindowKeys::GAME_SETTINGS,
        [this, entry] { requests.game_settings(entry); });
    add(QStringLiteral("\U0001f504  Change EXE"), WindowKeys::CHANGE_EXE,
        [this, entry] { requests.change_exe(entry); });
    add(QStringLiteral("\U0001f6e0  Run Set-up"), WindowKeys::RUN_SETUP, [this, entry] { requests.run_setup(entry); });
    // Offered only when the entry has an `installer` value that is not empty.
    if (!entry_string(*entry, "installer").empty()) {
        add(QStringLiteral("\U0001f4bf  Install Again"), WindowKeys::INSTALL_AGAIN,
            [this, entry] { requests.install_again(entry); });
    }
    add(QStringLiteral("\U0001f4c2  Open Game Folder"), WindowKeys::OPEN_FOLDER,
        [this, entry] { requests.open_folder(entry); });
    menu->addSeparator();
    // Remove acts on the selection as it stands when it is chosen.
    add(QStringLiteral("\U0001f5d1  Remove"), WindowKeys::REMOVE, [this] { remove_selected(); });
    menu->addSeparator();
    add(QStringLiteral("\U0001f527  Preferences"), WindowKeys::PREFERENCES, [this] { requests.preferences(); });
    context_menu = menu;
    menu->popup(listbox->viewport()->mapToGlobal(viewport_pos));
}

bool App::_drop_event(QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Accepting here is what allows a later drop. A drag with no local file, such as
            // selected text, is not accepted.
            if (!local_files(drag->mimeData()).empty()) {
                drag->acceptProposedAction();
                return true;
            }
            return false;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            // The paths are taken out now because the mime data belongs to the drop, while the
            // import runs after it. Of a mixed drop the local files are kept and the rest is
            // passed over.
            std::vector<std::filesystem::path> dropped = local_files(drop->mimeData());
            if (dropped.empty()) {
                return false;
            }
            drop->acceptProposedAction();
            // After the drop has ended: an import may ask a question, and
            // the application the files came from waits for the drop's end.
            QMetaObject::invokeMethod(
                this, [this, dropped = std::move(dropped)] { requests.import_paths(dropped); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace tavrin
