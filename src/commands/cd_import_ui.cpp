// Add CD: a folder that already holds disc images becomes a library entry
// whose images are mounted as D:, and the program on the disc that starts
// the game is taken from the database or chosen by the user.
#include <QApplication>
#include <QPointer>
#include <QString>
#include <functional>

#include "window/app.h"
#include "common/game_values.h"
#include "dialogs/exe_picker_modal.h"
#include "dialogs/rename_modal.h"
#include "discs/disc_game.h"
#include "detection/exe_detection.h"
#include "discs/iso_scan.h"
#include "library/library_ops.h"

namespace tavrin {

namespace {

const QString NO_EXE_TITLE = QStringLiteral("No Exe Found in Disc");
const QString NO_EXE_TEXT = QStringLiteral(
    "Could not detect a game executable inside the disc image.\n"
    "Right-click the game \u2192 Game Settings to set the exe manually.");

}  // namespace

void App::_add_cd() {
    const std::optional<std::filesystem::path> folder =
        platform_.choose_folder(root_, QStringLiteral("Select game folder"));
    if (folder) {
        _import_cd_folder(*folder);
    }
}

void App::_import_cd_folder(const std::filesystem::path& folder) {
    const std::string stem = folder_name(folder);
    const std::string path_text = folder.string();
    for (const Entry& e : library) {
        if (entry_string(*e, "extracted_path") == path_text) {
            if (!platform_.ask_yes_no(root_, QStringLiteral("Duplicate"),
                                      QStringLiteral("'%1' is already in your library. Re-import it?")
                                          .arg(QString::fromStdString(stem)))) {
                return;
            }
            break;
        }
    }
    platform_.start_worker(jobs_, [&platform = platform_, app = QPointer<App>(this), games = games_database_,
                                   dest = folder, stem,
                                   today = platform_.today().toString(Qt::ISODate).toStdString()](std::stop_token) {
        _ingest_cd_thread(platform, app, *games, dest, stem, today);
    });
}

void App::_ingest_cd_thread(ui::Platform& platform, const QPointer<App>& app, const GamesDatabase& games,
                            const std::filesystem::path& dest, const std::string& stem, const std::string& today) {
    // Each step reaches the window only if it is still there when the step runs.
    const auto post = [&platform, app](std::function<void(App&)> step) {
        platform.post(qApp, [app, step = std::move(step)] {
            if (app) {
                step(*app);
            }
        });
    };
    // The lookup comes first, even for a folder that turns out to hold no disc.
    std::optional<ExodosMatch> match = games.current()->lookup(display_name_from_folder(stem));
    std::optional<Json> record;
    if (match) {
        record = std::move(match->record);
    }
    std::optional<DiscGameFound> found = find_disc_game(dest, stem, record, today);
    if (!found) {
        // No disc: a game installed in this folder is kept where it is.
        ExeDetection installed = detect_exe(dest, stem);
        if (installed.candidates.empty()) {
            post([](App& a) {
                a.platform_.show_error(a.root_, QStringLiteral("No Disc Images Found"),
                                       QStringLiteral("No ISO, BIN, CUE, or IMG files found in that folder."));
            });
            return;
        }
        post([result = game_found({stem, stem, dest.string(), today}, std::move(installed), record)](App& a) {
            a._finish_archive_import(result);
        });
        return;
    }
    const Entry entry = make_entry(std::move(found->entry));
    post([entry](App& a) { a._add_cd_entry(entry); });

    // The program is named: no disc to read, no name to ask for.
    if (!entry_string(*entry, "cd_exe").empty()) {
        post([entry](App& a) { a._show_disc_tip(entry); });
        post([entry](App& a) { a._launch_entry(entry); });
        return;
    }
    if (found->choices.empty()) {
        post([](App& a) { a.platform_.show_warning(a.root_, NO_EXE_TITLE, NO_EXE_TEXT); });
        return;
    }
    post([entry, exes = std::move(found->choices)](App& a) { a._show_iso_exe_picker(entry, exes); });
}

void App::_add_cd_entry(const Entry& entry) {
    _add_new_game(entry, true);
    _refresh_list();
}

void App::_show_iso_exe_picker(const Entry& entry, std::vector<std::string> exe_candidates) {
    new IsoExePickerModal(root_, std::move(exe_candidates), entry,
                          [this](const Entry& e, const std::string& cd_exe) { _on_iso_exe_picked(e, cd_exe); });
}

void App::_change_disc_exe(const Entry& entry) {
    // Reading a disc image takes a while: the scan runs on a worker, and the
    // picker opens when it hands the programs back.
    const std::filesystem::path folder = entry_string(*entry, "extracted_path");
    const std::filesystem::path image = entry_string_list(*entry, "cd_isos").front();
    platform_.start_worker(jobs_, [&platform = platform_, app = QPointer<App>(this), entry, folder, image,
                                   stem = entry_id(*entry)](std::stop_token) {
        std::vector<std::string> exes = disc_game_choices(installed_programs(folder, stem), scan_iso_for_exes(image));
        platform.post(qApp, [app, entry, exes = std::move(exes)]() mutable {
            if (!app) {
                return;
            }
            if (exes.empty()) {
                app->platform_.show_warning(app->root_, NO_EXE_TITLE, NO_EXE_TEXT);
                return;
            }
            app->_show_iso_exe_picker(entry, std::move(exes));
        });
    });
}

void App::_on_iso_exe_picked(const Entry& entry, const std::string& cd_exe) {
    const Entry record = _current_record(entry);
    (*record)["cd_exe"] = cd_exe;
    store_back_by_id(library, record);
    _save_library();
    // The message is modal: the rename dialog waits until it is dismissed.
    _show_disc_tip(record);
    new RenameModal(
        root_, record, [this](const Entry& e, const std::string& name) { _on_rename_saved(e, name); },
        [this, record] { _launch_entry(record); });
}

void App::_show_disc_tip(const Entry& entry) {
    if (const std::optional<std::string> text = multi_disc_message(*entry)) {
        platform_.show_info(root_, QStringLiteral("Multi-Disc Game"), QString::fromStdString(*text));
    }
}

}  // namespace tavrin
