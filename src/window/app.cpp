#include "window/app.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "window/logo.h"
#include "window/window_keys.h"
#include "ui/style.h"

namespace tavrin {

const QString App::PLACEHOLDER = QStringLiteral("Search games...");
const QString App::HINT = QStringLiteral("Double-click to launch  \u00b7  Right-click to change EXE or remove");

App::App(Paths paths, ui::Platform& platform) : paths_(std::move(paths)), platform_(platform) {
    // Read before the window is built: the memory the reading used and gave
    // back then serves the widgets and fonts, instead of adding to them.
    _load_library();
    dosbox = find_dosbox(paths_);
    batches_ = _make_batch_importer();
    // A folder let go of may be the one a batch item waits for.
    running_imports_->set_on_release([this] {
        platform_.post(this, [this] {
            batches_->pump();
            _show_running_imports();
        });
    });
    root_ = new QWidget();
    _setup_window();
    _build_ui();
    new WindowKeys(*this, [this](const QPoint& at) { _show_context_menu(at); });
    // With wide fonts the button bar needs more than 520 pixels; the window
    // then starts as wide as its controls, so no label is cut off.
    const int width = std::max(520, root_->layout()->minimumSize().width());
    root_->setMinimumSize(width, 820);
    root_->resize(width, 860);
    // The list, not the search box, starts with the focus, so the box shows
    // its placeholder.
    listbox->setFocus();
    _refresh_list();
}

App::~App() {
    // Nothing a worker hands over may outlive the window: the workers end
    // first (an emulator run stops waiting and leaves the game running).
    jobs_.request_stop_all();
    jobs_.wait_all();
    running_imports_->set_on_release({});
    // The widgets die with the window; no event of their teardown may reach
    // this filter, which would call into a half-destroyed list.
    search_box->removeEventFilter(this);
    list_viewport_->removeEventFilter(this);
    root_->removeEventFilter(this);
    delete root_;
    if (!free_library_) {
        // Never freed: the process ends next.
        static_cast<void>(new Library(std::move(library)));
    }
}

void App::_setup_window() {
    root_->setWindowTitle(QStringLiteral("Tavrin"));
    root_->resize(520, 860);
    QPalette pal = root_->palette();
    pal.setColor(QPalette::Window, QColor(ui::BG));
    root_->setPalette(pal);
    root_->setAutoFillBackground(true);
    const QString icon_file = QFile::decodeName(paths_.ICON_FILE.c_str());
    if (QFile::exists(icon_file)) {
        const QIcon icon(icon_file);
        if (!icon.isNull()) {
            root_->setWindowIcon(icon);
        }
    }
}

void App::_build_ui() {
    auto* layout = new QVBoxLayout(root_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(18);
    layout->addWidget(_build_logo(), 0, Qt::AlignHCenter);
    layout->addSpacing(10);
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

void App::_show_running_imports() {
    const std::vector<std::string> running = running_imports_->labels();
    if (const ImportBatch* batch = batches_->shown()) {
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
        const QString name = hint_label->fontMetrics().elidedText(QFile::decodeName(running.front().c_str()),
                                                                  Qt::ElideMiddle, root_->width() * 2 / 3);
        hint_label->setText(QStringLiteral("Importing %1...").arg(name));
    } else {
        hint_label->setText(QStringLiteral("Importing %1 games...").arg(running.size()));
    }
}

QWidget* App::_build_logo() {
    logo_label = new QLabel(root_);
    logo_label->setObjectName(QStringLiteral("logo"));
    logo_img = ui::load_logo(QFile::decodeName(paths_.LOGO_FILE.c_str()));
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
    connect(search_box, &QLineEdit::textEdited, this, [this] {
        // The placeholder shown by Escape goes with the first edit, as it
        // would had the box been focused anew.
        search_box->setPlaceholderText({});
        _on_search();
    });
    layout->addWidget(search_box);
    layout->addSpacing(6);

    listbox = new QListView();
    list_model = new ui::GameListModel(listbox);
    listbox->setModel(list_model);
    listbox->setUniformItemSizes(true);
    listbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(ui::framed_list(*listbox, 13, area), 1);
    listbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    listbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_viewport_ = listbox->viewport();
    list_viewport_->installEventFilter(this);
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
    btn_launch->setEnabled(false);
    layout->addWidget(btn_launch);
    layout->addSpacing(6);
    layout->addWidget(btn_add_zip);
    layout->addSpacing(6);
    layout->addWidget(btn_add_cd);
    layout->addSpacing(6);
    layout->addWidget(btn_controller);
    layout->addStretch(1);
    layout->addWidget(btn_remove);

    connect(btn_launch, &QPushButton::clicked, this, [this] { _launch_selected(); });
    connect(btn_add_zip, &QPushButton::clicked, this, [this] { _add_archive(); });
    connect(btn_add_cd, &QPushButton::clicked, this, [this] { _add_cd(); });
    connect(btn_controller, &QPushButton::clicked, this, [this] { _show_controller_setup(); });
    connect(btn_remove, &QPushButton::clicked, this, [this] { _remove_selected(); });
    return bar;
}

void App::_refresh_list(const QString& query) {
    _filtered_indices.clear();
    std::vector<QString> rows;
    const QString needle = query.trimmed().toLower();
    // Each row is made in one piece from the stored name: with thousands of
    // games this runs at start and on every key typed into the search box.
    std::string row = "  ";
    for (size_t i = 0; i < library.size(); ++i) {
        const std::string* name = entry_string_in_place(*library[i], "name");
        row.resize(2);
        if (name) {
            row += *name;
        }
        QString shown = QString::fromStdString(row);
        if (!needle.isEmpty() && !QStringView(shown).sliced(2).toString().toLower().contains(needle)) {
            continue;
        }
        rows.push_back(std::move(shown));
        _filtered_indices.push_back(i);
    }
    list_model->set_rows(std::move(rows));
    btn_launch->setEnabled(false);
}

void App::_refresh_keeping_view() {
    const Entry selected = _get_selected_entry();
    const int scrolled = listbox->verticalScrollBar()->value();
    _refresh_list(search_text());
    listbox->verticalScrollBar()->setValue(scrolled);
    if (!selected) {
        return;
    }
    for (size_t row = 0; row < _filtered_indices.size(); ++row) {
        if (library[_filtered_indices[row]] == selected) {
            listbox->selectionModel()->setCurrentIndex(list_model->index(static_cast<int>(row)),
                                                       QItemSelectionModel::ClearAndSelect);
            return;
        }
    }
}

std::optional<size_t> App::_get_selected_lib_index() const {
    const QModelIndexList selected = listbox->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const int row = selected.front().row();
    if (row < 0 || static_cast<size_t>(row) >= _filtered_indices.size()) {
        return std::nullopt;
    }
    return _filtered_indices[static_cast<size_t>(row)];
}

Entry App::_get_selected_entry() const {
    const std::optional<size_t> index = _get_selected_lib_index();
    return index ? library[*index] : nullptr;
}

QString App::search_text() const {
    const QString text = search_box->text();
    return text == PLACEHOLDER ? QString() : text;
}

void App::_on_select() { btn_launch->setEnabled(listbox->selectionModel()->hasSelection()); }

void App::_on_search() { _refresh_list(search_text()); }

bool App::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_box) {
        return _search_box_event(event);
    }
    if (watched == root_) {
        if (event->type() == QEvent::Close && !_may_close()) {
            event->ignore();
            return true;
        }
        return _drop_event(event);
    }
    if (watched != list_viewport_) {
        return false;
    }
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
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
    if (mouse->button() == Qt::LeftButton && event->type() == QEvent::MouseButtonDblClick &&
        listbox->indexAt(mouse->position().toPoint()).isValid()) {
        // The first click of the two has selected the row.
        _launch_selected();
        return false;
    }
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
                search_box->clear();
                search_box->setPlaceholderText(PLACEHOLDER);
                _refresh_list();
                return true;
            }
            break;
        default:
            break;
    }
    return false;
}

bool App::_may_close() {
    if (batches_->active() || !running_imports_->labels().empty()) {
        if (!platform_.ask_yes_no(root_, QStringLiteral("Quit"),
                                  QStringLiteral("Imports are still running. Stop them and quit?"), ui::Answer::No)) {
            return false;
        }
        // Each stopped import removes the folder it made; a tool is killed.
        // A running game is no reason to wait: its run stops waiting for it.
        batches_->stop_all();
        jobs_.request_stop_all();
        jobs_.wait_all();
    }
    // Games whose import had ended join, also one that ended just before the
    // close, so no whole folder is left without its game; then the library
    // is saved once.
    closing_ = true;
    QCoreApplication::sendPostedEvents(this);
    batches_->flush();
    return true;
}

void App::_show_context_menu(const QPoint& viewport_pos) {
    const QModelIndex index = listbox->indexAt(viewport_pos);
    if (!index.isValid()) {
        return;
    }
    listbox->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    const Entry entry = library[_filtered_indices[static_cast<size_t>(index.row())]];

    auto* menu = new QMenu(root_);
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
    add(QStringLiteral("\u270f  Rename"), WindowKeys::RENAME, [this, entry] { _rename_game(entry); });
    add(QStringLiteral("\u2699  Game Settings"), WindowKeys::GAME_SETTINGS,
        [this, entry] { _show_game_settings(entry); });
    add(QStringLiteral("\U0001f504  Change EXE"), WindowKeys::CHANGE_EXE, [this, entry] { _show_exe_picker(entry); });
    menu->addSeparator();
    add(QStringLiteral("\U0001f5d1  Remove"), WindowKeys::REMOVE, [this] { _remove_selected(); });
    context_menu = menu;
    menu->popup(listbox->viewport()->mapToGlobal(viewport_pos));
}

}  // namespace tavrin
