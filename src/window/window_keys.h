#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <functional>
#include <vector>

#include "library/entry.h"

class QKeyEvent;

namespace tavrin {

class App;

// The main window by keyboard. The search box and the list hand the focus to
// each other (Down or Return in the box goes to the list's first row, Up on
// the first row comes back, a letter typed in the list goes to the box), and
// keys reach the commands the buttons and the context menu have, with their
// questions and dialogs. Keys that act on the selected game do nothing while
// no row is selected, as the buttons and the menu do.
class WindowKeys : public QObject {
public:
    // `open_menu` opens the context menu of the row at a point of the list's
    // viewport, as a right-click there does.
    WindowKeys(App& app, std::function<void(const QPoint&)> open_menu);

    // The keys of the window's commands, also shown beside the menu entries
    // and in the buttons' tooltips.
    static const QKeySequence FIND;
    static const QKeySequence LAUNCH;
    static const QKeySequence REMOVE;
    static const QKeySequence RENAME;
    static const QKeySequence CHANGE_EXE;
    static const QKeySequence GAME_SETTINGS;
    static const QKeySequence RUN_SETUP;
    // Only for a game installed from its media.
    static const QKeySequence INSTALL_AGAIN;
    static const QKeySequence ADD_ZIP;
    static const QKeySequence ADD_CD;
    static const QKeySequence PREFERENCES;
    static const QKeySequence QUIT;
    static const QKeySequence OPEN_FOLDER;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A key that works wherever the focus is in the window.
    void _add_shortcut(const QKeySequence& keys, std::function<void()> command);
    bool _is_window_key(const QKeyEvent& key) const;
    bool _search_box_key(const QKeyEvent& key);
    bool _list_key(const QKeyEvent& key);
    // Runs `command` on the selected row's game; nothing without one.
    void _on_selected(const std::function<void(const Entry&)>& command);
    void _focus_search(Qt::FocusReason reason);
    // The key as if pressed in the search box.
    void _press_in_search(const QKeyEvent& key);
    void _select_row(int row);
    void _open_menu_at_selection();

    App& app_;
    std::function<void(const QPoint&)> open_menu_;
    std::vector<QKeySequence> window_keys_;
};

}  // namespace tavrin
