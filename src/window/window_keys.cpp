#include "window/window_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "window/app.h"

namespace tavrin {

const QKeySequence WindowKeys::FIND{Qt::CTRL | Qt::Key_F};
const QKeySequence WindowKeys::LAUNCH{Qt::Key_Return};
const QKeySequence WindowKeys::REMOVE{Qt::Key_Delete};
const QKeySequence WindowKeys::RENAME{Qt::Key_F2};
const QKeySequence WindowKeys::CHANGE_EXE{Qt::CTRL | Qt::Key_E};
const QKeySequence WindowKeys::GAME_SETTINGS{Qt::CTRL | Qt::Key_G};
const QKeySequence WindowKeys::RUN_SETUP{Qt::CTRL | Qt::Key_U};
const QKeySequence WindowKeys::INSTALL_AGAIN{Qt::CTRL | Qt::Key_I};
const QKeySequence WindowKeys::ADD_ZIP{Qt::CTRL | Qt::Key_O};
const QKeySequence WindowKeys::ADD_CD{Qt::CTRL | Qt::Key_D};
const QKeySequence WindowKeys::PREFERENCES{Qt::CTRL | Qt::Key_Comma};
const QKeySequence WindowKeys::QUIT{Qt::CTRL | Qt::Key_Q};
const QKeySequence WindowKeys::OPEN_FOLDER{Qt::CTRL | Qt::Key_L};

namespace {

// A key with no modifier but the keypad's, as navigation keys come.
bool plain(const QKeyEvent& key) { return (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier; }

bool is_return(const QKeyEvent& key) {
    return plain(key) && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter);
}

// A character the user types, not a command: Shift (and the keypad) may
// come with it, Ctrl, Alt and Meta may not.
bool is_typed(const QKeyEvent& key) {
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint() &&
           (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::NoModifier;
}

QString tooltip(const QString& what, const QKeySequence& keys) {
    return QStringLiteral("%1 (%2)").arg(what, keys.toString(QKeySequence::NativeText));
}

}  // namespace

WindowKeys::WindowKeys(App& app, std::function<void(const QPoint&)> open_menu)
    : QObject(app.root()), app_(app), open_menu_(std::move(open_menu)) {
    // Only key events are handled here, which never come while the
    // window's widgets are torn down.
    app.search_box->installEventFilter(this);
    app.listbox->installEventFilter(this);

    const std::vector<QWidget*> tab_order = {app.search_box, app.listbox,        app.btn_launch, app.btn_add_zip,
                                             app.btn_add_cd, app.btn_controller, app.btn_remove};
    for (size_t i = 1; i < tab_order.size(); ++i) {
        QWidget::setTabOrder(tab_order[i - 1], tab_order[i]);
    }
    // A button that has the focus takes Return, as Space.
    for (QPushButton* button : app.root()->findChildren<QPushButton*>()) {
        button->installEventFilter(this);
    }

    app.btn_launch->setToolTip(tooltip(QStringLiteral("Launch the selected game"), LAUNCH));
    app.btn_add_zip->setToolTip(tooltip(QStringLiteral("Add a game from an archive"), ADD_ZIP));
    app.btn_add_cd->setToolTip(tooltip(QStringLiteral("Add a CD game from a folder of disc images"), ADD_CD));
    app.btn_remove->setToolTip(tooltip(QStringLiteral("Remove the selected game"), REMOVE));

    _add_shortcut(FIND, [this] { _focus_search(Qt::ShortcutFocusReason); });
    _add_shortcut(ADD_ZIP, [this] { app_.requests.add_archive(); });
    _add_shortcut(ADD_CD, [this] { app_.requests.add_cd(); });
    _add_shortcut(PREFERENCES, [this] { app_.requests.preferences(); });
    _add_shortcut(RENAME, [this] { _on_selected(app_.requests.rename); });
    _add_shortcut(CHANGE_EXE, [this] { _on_selected(app_.requests.change_exe); });
    _add_shortcut(GAME_SETTINGS, [this] { _on_selected(app_.requests.game_settings); });
    _add_shortcut(RUN_SETUP, [this] { _on_selected(app_.requests.run_setup); });
    _add_shortcut(INSTALL_AGAIN, [this] { _on_selected(app_.requests.install_again); });
    _add_shortcut(OPEN_FOLDER, [this] { _on_selected(app_.requests.open_folder); });
    // As closing the window: running imports are asked about first.
    _add_shortcut(QUIT, [this] { app_.root()->close(); });
}

void WindowKeys::_add_shortcut(const QKeySequence& keys, std::function<void()> command) {
    // The main window's own: keys typed in a dialog stay the dialog's.
    window_keys_.push_back(keys);
    auto* shortcut = new QShortcut(keys, app_.root());
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, std::move(command));
}

bool WindowKeys::_is_window_key(const QKeyEvent& key) const {
    return std::find(window_keys_.begin(), window_keys_.end(), QKeySequence(key.keyCombination())) !=
           window_keys_.end();
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == app_.search_box && event->type() == QEvent::ShortcutOverride &&
        _is_window_key(*static_cast<QKeyEvent*>(event))) {
        // Some desktops give a text box keys of its own (Ctrl+E, Ctrl+D):
        // in the search box the window's commands come first.
        event->ignore();
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (watched == app_.search_box) {
        return _search_box_key(key);
    }
    if (watched == app_.listbox) {
        return _list_key(key);
    }
    if (auto* button = qobject_cast<QPushButton*>(watched); button != nullptr && is_return(key)) {
        button->click();
        return true;
    }
    return false;
}

bool WindowKeys::_search_box_key(const QKeyEvent& key) {
    if (!(is_return(key) || (plain(key) && key.key() == Qt::Key_Down))) {
        return false;
    }
    if (app_.list_model->rowCount() > 0) {
        _select_row(0);
        app_.listbox->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

bool WindowKeys::_list_key(const QKeyEvent& key) {
    const QListView& list = *app_.listbox;
    const bool selected = list.selectionModel()->hasSelection();
    if (is_return(key)) {
        _on_selected(app_.requests.launch);
        return true;
    }
    if (key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier)) {
        _open_menu_at_selection();
        return true;
    }
    if (plain(key)) {
        switch (key.key()) {
            case Qt::Key_Delete:
                app_.remove_selected();
                return true;
            case Qt::Key_Escape:
                // As Escape in the box: every game shows, with the placeholder.
                _focus_search(Qt::OtherFocusReason);
                _press_in_search(key);
                return true;
            case Qt::Key_Up:
                if (list.currentIndex().row() <= 0) {
                    _focus_search(Qt::OtherFocusReason);
                    return true;
                }
                break;
            case Qt::Key_Down:
                // Reached by Tab, the list has a current row but none
                // selected: the first Down selects that row.
                if (!selected && list.model()->rowCount() > 0) {
                    _select_row(std::max(list.currentIndex().row(), 0));
                    return true;
                }
                break;
            default:
                break;
        }
    }
    if (key.text() == QStringLiteral("/") && is_typed(key)) {
        _focus_search(Qt::ShortcutFocusReason);
        return true;
    }
    if (is_typed(key)) {
        // Typed on, at the end of the query.
        _focus_search(Qt::OtherFocusReason);
        app_.search_box->deselect();
        app_.search_box->end(false);
        _press_in_search(key);
        return true;
    }
    return false;
}

void WindowKeys::_on_selected(const std::function<void(const Entry&)>& command) {
    if (const Entry entry = app_.selected_entry()) {
        command(entry);
    }
}

void WindowKeys::_focus_search(Qt::FocusReason reason) {
    app_.search_box->setFocus(reason);
    if (reason == Qt::ShortcutFocusReason) {
        // Ready for a new query, whether or not the box had the focus.
        app_.search_box->selectAll();
    }
}

void WindowKeys::_press_in_search(const QKeyEvent& key) {
    QKeyEvent press(QEvent::KeyPress, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
    QCoreApplication::sendEvent(app_.search_box, &press);
}

void WindowKeys::_select_row(int row) {
    const QModelIndex index = app_.list_model->index(row);
    app_.listbox->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    app_.listbox->scrollTo(index);
}

void WindowKeys::_open_menu_at_selection() {
    const QModelIndexList selected = app_.listbox->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return;
    }
    app_.listbox->scrollTo(selected.front());
    const QRect row = app_.listbox->visualRect(selected.front());
    // Beside the start of the row's name, as if the pointer were there.
    open_menu_(QPoint(row.left() + row.height(), row.center().y()));
}

}  // namespace tavrin
