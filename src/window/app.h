#pragma once

#include <QItemSelectionModel>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "batches/import_batch.h"
#include "common/paths.h"
#include "launch/running_games.h"
#include "library/library_order.h"
#include "library/library_store.h"
#include "window/details_panel.h"
#include "window/game_list_model.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tavrin {

namespace ui {
class WindowSettings;
}

// What the window's buttons, keys, context menu and drops ask for. Start-up
// hands each to the command that carries it out; the window only asks.
struct WindowRequests {
    std::function<void(const Entry&)> launch;
    std::function<void(const Entry&)> rename;
    std::function<void(const Entry&)> game_settings;
    std::function<void(const Entry&)> change_exe;
    std::function<void(const Entry&)> run_setup;
    // A game installed from its media (its entry names its installer).
    std::function<void(const Entry&)> install_again;
    std::function<void(const Entry&)> open_folder;
    // The selected games, one or several.
    std::function<void(const std::vector<Entry>&)> remove;
    // Null when no game is selected.
    std::function<void(const Entry&)> controller;
    std::function<void()> add_archive;
    std::function<void()> add_cd;
    std::function<void()> stop_batch;
    // Archives and folders dropped onto the window.
    std::function<void(const std::vector<std::filesystem::path>&)> import_paths;
    // Asked when the window is closed; false keeps it open.
    std::function<bool()> may_close;
    std::function<void()> preferences;
    // Help -> About.
    std::function<void()> about;
};

// The main window: the library's games in a list with a search box, the
// command buttons, the progress of imports. It shows the library it is
// given and forwards what the user asks for; it keeps no state of its own
// beyond what it shows.
class App : public QObject {
    Q_OBJECT

public:
    // The window opens where `settings` remember it, within the screen.
    App(const Paths& paths, const LibraryStore& library, const RunningGames& running, ui::WindowSettings& settings);
    ~App() override;

    QWidget* root() const { return root_; }
    WindowRequests requests;

    // The game of the selected row (of several, the current one), or null.
    Entry selected_entry() const;
    // Every selected game, in the order of the list.
    std::vector<Entry> selected_entries() const;
    // Asks to remove the selected games; nothing without any.
    void remove_selected();
    // Its place in the library.
    std::optional<size_t> selected_index() const;
    QString search_text() const;  // the query the search box stands for
    // Rebuilds the list with the games whose names contain `query` (every
    // game when empty), in the order the sort box shows. The games selected
    // before stay selected where they still show, else the first row:
    // whenever there are rows, one is selected and current, so every key
    // works at once.
    void refresh_list(const QString& query = {});
    SortKey sort() const;
    // How the details name the emulator that runs the games.
    void set_emulator_name(const QString& name);
    // Shows the list in that order, keeping the selected games selected.
    // The order the user chooses in the sort box is remembered.
    void set_sort(SortKey key);
    // Rebuilds the list with the search box's filter, as it was scrolled:
    // the user works on while a batch adds games.
    void refresh_keeping_view();
    // Selects the game's row, when it shows.
    void select_game(const Entry& entry);
    // The hint line names the imports that run and the bar shows the batch's
    // progress; without any, the usual hint.
    void show_imports(const std::vector<std::string>& running, const ImportBatch* batch);
    // A line in the status area, until the imports' hint takes it again.
    void show_status(const QString& text);
    // Brings the window to the front, out of the task bar if need be.
    void bring_to_front();

    // Widgets, for the window's own handlers and for tests.
    QListView* listbox = nullptr;
    ui::GameListModel* list_model = nullptr;
    QLineEdit* search_box = nullptr;
    QComboBox* sort_box = nullptr;
    ui::DetailsPanel* details = nullptr;  // the current game's
    QPushButton* btn_launch = nullptr;
    QPushButton* btn_add_zip = nullptr;
    QPushButton* btn_add_cd = nullptr;
    QPushButton* btn_controller = nullptr;
    QPushButton* btn_remove = nullptr;
    QMenuBar* menu_bar = nullptr;
    QLabel* logo_label = nullptr;
    QLabel* hint_label = nullptr;
    QWidget* batch_bar = nullptr;  // shown while a batch runs
    QProgressBar* batch_progress = nullptr;
    QPushButton* btn_stop_batch = nullptr;
    QPixmap logo_img;
    QPointer<QMenu> context_menu;  // the open context menu, if any

    static const QString PLACEHOLDER;
    static const QString HINT;
    // After the name of a game whose emulator runs.
    static const QString RUNNING_MARK;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _setup_window(const Paths& paths);
    // The remembered place and size, or a size that fits the screen.
    void _place_window();
    void _build_ui(const Paths& paths);
    void _build_menu_bar();
    QWidget* _build_logo(const Paths& paths);
    QWidget* _build_list();
    QWidget* _build_buttons();
    QWidget* _build_batch_bar();
    void _on_select();
    void _show_details();
    // Makes the row of `entry` current, selecting it as `how` says.
    void _make_current(const Entry& entry, QItemSelectionModel::SelectionFlags how);
    void _show_context_menu(const QPoint& viewport_pos);
    bool _search_box_event(QEvent* event);
    bool _list_mouse_event(QEvent* event);
    bool _drop_event(QEvent* event);

    const LibraryStore& library_;
    // Where the games' screenshots are.
    std::filesystem::path games_dir_;
    std::filesystem::path captures_dir_;
    QString emulator_name_;
    const RunningGames& running_;
    ui::WindowSettings& settings_;
    QWidget* root_ = nullptr;
    // The game of the selected row, kept across a rebuild of the list.
    Entry selected_;
    QWidget* list_viewport_ = nullptr;  // watched by eventFilter
    std::vector<size_t> _filtered_indices;
};

}  // namespace tavrin
