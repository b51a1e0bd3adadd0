// Launching a game: the checks before a launch, the emulator run on a worker
// thread, and the executable picker that recovers from a failed run.
#include <QApplication>
#include <QPointer>
#include <QString>

#include "window/app.h"
#include "common/fs_paths.h"
#include "dialogs/exe_picker_modal.h"
#include "dialogs/rename_modal.h"
#include "detection/exe_detection.h"
#include "importing/import_target.h"
#include "launch/launch_command.h"
#include "library/library_ops.h"

namespace tavrin {

namespace {

const QString DOSBOX_NOT_FOUND_TEXT = QStringLiteral(
    "DOSBox Staging not found.\n"
    "Unpack the DOSBox Staging release (dosbox-staging-linux-x86_64-v0.82.2) in the folder next to tavrin_linux,\n"
    "or install dosbox-staging or dosbox so that it is on the search path,\n"
    "or download from: https://www.dosbox-staging.org/");

}  // namespace

void App::_launch_selected() {
    if (const Entry entry = _get_selected_entry()) {
        _launch_entry(entry);
    }
}

void App::_launch_entry(const Entry& entry) {
    switch (launch_refusal(dosbox, *entry)) {
        case LaunchRefusal::NoEmulator:
            platform_.show_error(root_, QStringLiteral("DOSBox Not Found"), DOSBOX_NOT_FOUND_TEXT);
            return;
        case LaunchRefusal::NoDiscExe:
            platform_.show_warning(root_, QStringLiteral("No Disc Exe Set"),
                                   QStringLiteral("No executable set for this CD game.\n"
                                                  "Remove and re-add via Add CD to scan the disc."));
            return;
        case LaunchRefusal::NoExePath:
            _show_exe_picker(entry);
            return;
        case LaunchRefusal::None:
            break;
    }
    const std::vector<std::string> cmd = compose_launch_command(*dosbox, *entry, paths_.DOSBOX_CONF);
    // The run works on its own copy of the entry: the record may change in
    // the window while the game runs.
    platform_.start_worker(jobs_, [&platform = platform_, app = QPointer<App>(this), cmd, entry, copy = Json(*entry),
                                   runs = emulator_runs, location = *dosbox,
                                   places = RunPlaces{paths_.CONTROLLER_MAPS_DIR, paths_.BUNDLED_MAPPERS_DIR,
                                                      paths_.RUNS_DIR}](std::stop_token stop) mutable {
        _dosbox_thread(platform, std::move(stop), std::move(app), cmd, entry, copy, runs, location, places);
    });
}

void App::_dosbox_thread(ui::Platform& platform, std::stop_token stop, QPointer<App> app,
                         const std::vector<std::string>& cmd, const Entry& entry, const Json& entry_copy,
                         const std::shared_ptr<EmulatorRuns>& runs, const EmulatorLocation& location,
                         const RunPlaces& places) {
    run_emulator(
        *runs, location, cmd, entry_copy, places,
        [&platform, &stop](const std::vector<std::string>& command) { return platform.run_emulator(command, stop); },
        [&platform, &app, &entry, &stop](const ProcessResult& run) {
            // The window's pointer is only read and dropped on the UI thread,
            // where the window dies: it goes back there inside the callback,
            // whatever the outcome, and this thread keeps no copy.
            // A run stopped with the window did not fail: the game goes on.
            platform.post(qApp, [app = std::move(app), entry,
                                 failed = run.started && !run.succeeded() && !stop.stop_requested()] {
                if (failed && app) {
                    app->_show_exe_picker(app->_current_record(entry));
                }
            });
        });
}

Entry App::_current_record(const Entry& entry) const {
    for (const Entry& e : library) {
        if (e == entry) {
            return e;
        }
    }
    const std::string id = entry_id(*entry);
    for (const Entry& e : library) {
        if (entry_id(*e) == id) {
            return e;
        }
    }
    return entry;
}

void App::_show_exe_picker(const Entry& entry) {
    // A disc game runs the program chosen from its disc, not one in its folder.
    if (is_disc_game(*entry)) {
        _change_disc_exe(entry);
        return;
    }
    const std::filesystem::path dest = entry_string(*entry, "extracted_path");
    ExeDetection found = detect_exe(dest, game_key(*entry));
    std::vector<std::filesystem::path> exes = std::move(found.candidates);
    if (exes.empty()) {
        platform_.show_error(root_, QStringLiteral("Error"), QStringLiteral("No executables found in game directory."));
        return;
    }
    // The game is in the library: what the choice is stored in is the
    // library's record for it at that moment.
    new ExePickerModal(root_, std::move(exes), dest, entry,
                       [this](const Entry& e, const std::filesystem::path& chosen, const std::filesystem::path& d) {
                           _on_exe_picked(_current_record(e), chosen, d);
                       },
                       found.reasons);
}

void App::_on_exe_picked(const Entry& entry, const std::filesystem::path& chosen, const std::filesystem::path& dest) {
    if (_take_chosen_exe(entry, chosen, dest)) {
        _store_and_name(entry);
    }
}

bool App::_take_chosen_exe(const Entry& entry, const std::filesystem::path& chosen, const std::filesystem::path& dest) {
    const std::filesystem::path relative = relative_inside(chosen, dest);
    if (relative.empty()) {
        // Reached through a link that leads out of the game folder: such a
        // path cannot be stored relative to it, and nothing outside the game
        // folder is ever run.
        platform_.show_error(root_, QStringLiteral("Error"),
                             QStringLiteral("The chosen executable lies outside the game folder:\n%1")
                                 .arg(QString::fromStdString(chosen.string())));
        return false;
    }
    (*entry)["exe_path"] = relative.string();
    return true;
}

void App::_store_and_name(const Entry& record) {
    move_to_end_by_id(library, record);
    _save_library();
    _refresh_list();
    _name_then_launch(record);
}

void App::_name_then_launch(const Entry& record) {
    new RenameModal(
        root_, record, [this](const Entry& e, const std::string& name) { _on_rename_saved(e, name); },
        [this, record] { _launch_entry(record); });
}

}  // namespace tavrin
