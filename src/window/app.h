#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include "window/game_list_model.h"
#include "ui/platform.h"
#include "common/job_runner.h"
#include "common/paths.h"
#include "importing/archive_import.h"
#include "batches/batch_importer.h"
#include "batches/import_batch.h"
#include "importing/running_imports.h"
#include "launch/emulator.h"
#include "launch/emulator_run.h"
#include "library/entry.h"
#include "metadata/games_database.h"

class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QWidget;

namespace tavrin {

// The application: the main window, the library it shows, and every command
// handler. Handlers of one feature live in that feature's *_ui.cpp file.
class App : public QObject {
    Q_OBJECT

public:
    App(Paths paths, ui::Platform& platform);
    ~App() override;

    // For the program's end, before the window goes: the library's records
    // are then left to the system, which takes the process's memory back
    // whole, instead of being freed one by one (every change was saved when
    // it was made).
    void leave_library_to_exit() { free_library_ = false; }

    QWidget* root() const { return root_; }
    const Paths& paths() const { return paths_; }
    ui::Platform& platform() const { return platform_; }

    Library library;
    // Found once at start; an emulator installed later is seen at the next start.
    std::optional<EmulatorLocation> dosbox;
    // What all emulator runs share; every run holds it, so it outlives the window.
    std::shared_ptr<EmulatorRuns> emulator_runs = std::make_shared<EmulatorRuns>();

    // Main window (app.cpp).
    void _refresh_list(const QString& query = {});
    Entry _get_selected_entry() const;
    std::optional<size_t> _get_selected_lib_index() const;
    QString search_text() const;  // the query the search box stands for

    // Library store (library/library_commands_ui.cpp).
    void _load_library();
    // False (after an error box saying why) when the file could not be written.
    bool _save_library();
    // Writes the library file; the reason when it could not be written.
    std::optional<std::string> _write_library();
    void _on_rename_saved(const Entry& entry, const std::string& new_name);
    void _on_controller_saved(const Entry& entry, const Json& ctrl_map);
    void _remove_selected();
    // An imported game joins the library last, in place of the entry of its
    // folder or of its id, and is saved. Another game's entry with its id is
    // replaced only when `ask` is set and the user agrees; otherwise the new
    // game takes an id of its own (doom-2).
    void _add_new_game(const Entry& entry, bool ask);
    // The same without the save.
    void _join_library(const Entry& entry, bool ask);

    // Launching (launch/launch_flow_ui.cpp).
    void _launch_selected();
    void _launch_entry(const Entry& entry);
    void _show_exe_picker(const Entry& entry);
    void _on_exe_picked(const Entry& entry, const std::filesystem::path& chosen, const std::filesystem::path& dest);

    // Archive import (import/archive_import_ui.cpp, import/drop_import_ui.cpp).
    void _add_archive();
    void _import_archive(const std::filesystem::path& archive);
    void _import_dropped(const std::vector<std::filesystem::path>& dropped);
    // Paths the program was started with: imported as dropped, with an
    // error box naming each one that is neither an archive nor a folder.
    void _import_command_line(const std::vector<std::filesystem::path>& given);

    // A batch of archives or game folders, imported in the background
    // (import/batch_import_ui.cpp). Asks once; joins a batch that runs
    // unless it is stopping.
    void _start_batch(std::vector<BatchItem> items);
    // Lets the running imports of the shown batch finish and starts no new one.
    void _stop_batch();

    // CD game import (import/cd_import_ui.cpp).
    void _add_cd();
    void _import_cd_folder(const std::filesystem::path& folder);
    void _on_iso_exe_picked(const Entry& entry, const std::string& cd_exe);
    void _show_disc_tip(const Entry& entry);

    // Game settings (settings/game_settings_ui.cpp).
    void _show_game_settings(const Entry& entry);
    // `edited` is the dialog's copy of `entry`.
    void _on_settings_saved(const Entry& entry, const Entry& edited);

    // Dialog commands (dialog_commands.cpp).
    void _rename_game(const Entry& entry);

    // Controller button (controller/controller_commands_ui.cpp).
    void _show_controller_setup();

    // Widgets, for the window's own handlers and for tests.
    QListView* listbox = nullptr;
    ui::GameListModel* list_model = nullptr;
    QLineEdit* search_box = nullptr;
    QPushButton* btn_launch = nullptr;
    QPushButton* btn_add_zip = nullptr;
    QPushButton* btn_add_cd = nullptr;
    QPushButton* btn_controller = nullptr;
    QPushButton* btn_remove = nullptr;
    QLabel* logo_label = nullptr;
    QLabel* hint_label = nullptr;
    QWidget* batch_bar = nullptr;  // shown while a batch runs
    QProgressBar* batch_progress = nullptr;
    QPushButton* btn_stop_batch = nullptr;
    QPixmap logo_img;
    QPointer<QMenu> context_menu;  // the open context menu, if any

    static const QString PLACEHOLDER;
    static const QString HINT;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _setup_window();
    void _build_ui();
    QWidget* _build_logo();
    QWidget* _build_list();
    QWidget* _build_buttons();
    void _on_select();
    void _on_search();
    void _show_context_menu(const QPoint& viewport_pos);
    bool _search_box_event(QEvent* event);
    // The emulator run, on a worker thread: it reaches the window only
    // through what it posts, and only while the window still exists. A stop
    // leaves the emulator running by itself.
    static void _dosbox_thread(ui::Platform& platform, std::stop_token stop, QPointer<App> app,
                               const std::vector<std::string>& cmd,
                               const Entry& entry, const Json& entry_copy, const std::shared_ptr<EmulatorRuns>& runs,
                               const EmulatorLocation& location, const RunPlaces& places);
    // The CD import's worker: finds the game's record and images and reads
    // its first disc, then hands the entry to the window.
    static void _ingest_cd_thread(ui::Platform& platform, const QPointer<App>& app, const GamesDatabase& games,
                                  const std::filesystem::path& dest, const std::string& stem, const std::string& today);
    // A new disc game joins the library in place of any earlier one with its id.
    void _add_cd_entry(const Entry& entry);
    void _show_iso_exe_picker(const Entry& entry, std::vector<std::string> exe_candidates);
    // Change EXE of a disc game: its first image is read anew, on a worker.
    void _change_disc_exe(const Entry& entry);
    // The library's record for a game a flow started with: the same record
    // while it is there, else the first with its id (a dialog may have
    // stored a new one), else the record itself (the game was removed).
    Entry _current_record(const Entry& entry) const;
    // Puts a game last in the library in place of every entry with its id,
    // saves, shows every game and asks for the game's name; the game
    // launches after OK or Skip.
    void _store_and_name(const Entry& record);
    // Asks for the game's name; the game launches after OK or Skip.
    void _name_then_launch(const Entry& record);
    // Stores the chosen executable in the entry; false (after saying why)
    // when it lies outside the game folder.
    bool _take_chosen_exe(const Entry& entry, const std::filesystem::path& chosen, const std::filesystem::path& dest);

    // The import's work on a worker thread; it hands its end to the window.
    static void _ingest_thread(ui::Platform& platform, std::stop_token stop, const QPointer<App>& app,
                               const Paths& paths, const GamesDatabase& games, const ArchiveImport& job);
    void _finish_archive_import(ArchiveImportResult result);
    QWidget* _build_batch_bar();
    std::unique_ptr<BatchImporter> _make_batch_importer();
    // Closing the window while imports run: asks, then stops them and
    // waits for their workers; games whose import has ended join the
    // library quietly. False when the window stays open.
    bool _may_close();
    // Rebuilds the list with the search box's filter and keeps the selected
    // game selected: the user works on while a batch adds games.
    void _refresh_keeping_view();
    // The hint line names the imports that run; without any, the usual hint.
    void _show_running_imports();
    bool _drop_event(QEvent* event);

    Paths paths_;
    // Named once at start; imports and the settings dialog share it.
    std::shared_ptr<const GamesDatabase> games_database_ =
        std::make_shared<const GamesDatabase>(games_database(paths_));
    ui::Platform& platform_;
    QWidget* root_ = nullptr;
    QWidget* list_viewport_ = nullptr;  // watched by eventFilter
    std::vector<size_t> _filtered_indices;
    std::shared_ptr<RunningImports> running_imports_ = RunningImports::create();
    // Every worker of the window: imports, disc scans and emulator runs.
    // Stopped and waited for before anything they report to goes.
    JobRunner jobs_;
    std::unique_ptr<BatchImporter> batches_;
    // The library file could not be read at start: set it aside before the
    // first save replaces it.
    bool set_aside_pending_ = false;
    bool free_library_ = true;
    // The window is closing: an import that ends now adds its game without
    // asking or launching anything.
    bool closing_ = false;
};

}  // namespace tavrin
