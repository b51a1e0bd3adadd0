// The library commands of the main window: load, save, the stores of the
// dialogs' results, and Remove.
#include <QString>
#include <algorithm>

#include "window/app.h"
#include "common/huge_page_heap.h"
#include "library/library_file.h"
#include "library/library_ops.h"

namespace tavrin {

void App::_load_library() {
    remove_abandoned_saves(paths_.LIBRARY_FILE);
    LoadedLibrary loaded = load_library_file(paths_.LIBRARY_FILE);
    library = std::move(loaded.library);
    // The reading's scratch is free again: its pages go back rather than
    // stay the window's for as long as it is open.
    give_back_free_heap();
    set_aside_pending_ = loaded.set_aside_needed;
}

std::optional<std::string> App::_write_library() {
    // A file that could not be read is kept under another name rather than
    // replaced: nothing the user had is lost.
    std::error_code error;
    if (set_aside_pending_) {
        error = set_aside_library_file(paths_.LIBRARY_FILE);
        set_aside_pending_ = static_cast<bool>(error);
    }
    if (!error) {
        error = write_library_file(paths_.LIBRARY_FILE, library);
    }
    return error ? std::optional(error.message()) : std::nullopt;
}

bool App::_save_library() {
    const std::optional<std::string> error = _write_library();
    if (error) {
        // The change stays in memory and the window shows it; the user must
        // know that it is not on disc yet. The next save that works writes it.
        platform_.show_error(root_, QStringLiteral("Library Not Saved"),
                             QStringLiteral("The library could not be saved to\n%1\n\n%2")
                                 .arg(QString::fromStdString(paths_.LIBRARY_FILE.string()),
                                      QString::fromStdString(*error)));
    }
    return !error;
}

void App::_on_rename_saved(const Entry& entry, const std::string& new_name) {
    (*entry)["name"] = new_name;
    store_back_by_id(library, entry);
    _save_library();
    _refresh_list();
}

void App::_add_new_game(const Entry& entry, bool ask) {
    _join_library(entry, ask);
    _save_library();
}

void App::_join_library(const Entry& entry, bool ask) {
    adopt_id_of_same_folder(library, *entry);
    if (const Entry other = other_game_with_id(library, *entry)) {
        // Another game of that name: replaced only when the user says so.
        const bool replace =
            ask && platform_.ask_yes_no(root_, QStringLiteral("Same Name"),
                                        QStringLiteral("A game named '%1' is already in your library (from %2). "
                                                       "Replace it?")
                                            .arg(QString::fromStdString(entry_name(*other)),
                                                 QString::fromStdString(entry_string(*other, "extracted_path"))),
                                        ui::Answer::No);
        if (!replace) {
            (*entry)["id"] = unused_id(library, entry_id(*entry));
        }
    }
    move_to_end_by_id(library, entry);
}

void App::_on_controller_saved(const Entry& entry, const Json& ctrl_map) {
    // Only the map is the dialog's: a name or settings another dialog
    // stored while it was open stay.
    (*entry)["controller_map"] = ctrl_map;
    store_fields_by_id(library, entry, {"controller_map"});
    _save_library();
}

void App::_remove_selected() {
    const std::optional<size_t> index = _get_selected_lib_index();
    if (!index) {
        return;
    }
    const Entry entry = library[*index];
    const QString name = QString::fromStdString(entry_name(*entry));
    const std::filesystem::path folder = entry_string(*entry, "extracted_path");
    const QString title = QStringLiteral("Remove Game");
    if (is_managed_folder(folder, paths_.GAMES_DIR)) {
        // Cancel is the default: a stray Return must not delete anything.
        const ui::Answer answer = platform_.ask_yes_no_cancel(
            root_, title,
            QStringLiteral("Remove '%1' from your library?\n\nYes = remove entry AND delete files\n"
                           "No  = remove entry only, keep files")
                .arg(name),
            ui::Answer::Cancel);
        if (answer == ui::Answer::Cancel) {
            return;
        }
        if (answer == ui::Answer::Yes) {
            if (const Entry sharer = entry_sharing_folder(library, *index)) {
                platform_.show_info(root_, title,
                                    QStringLiteral("The files of '%1' were kept: '%2' in your library still uses "
                                                   "this folder:\n%3")
                                        .arg(name, QString::fromStdString(entry_name(*sharer)),
                                             QString::fromStdString(folder.string())));
            } else {
                delete_folder_tree(folder);
            }
        }
    } else if (!platform_.ask_yes_no(
                   root_, title,
                   QStringLiteral("Remove '%1' from your library?\nThe game folder will not be deleted.").arg(name),
                   ui::Answer::No)) {
        return;
    }
    // An import may have replaced or added games while the question was open:
    // the entry asked about is taken out wherever it now stands.
    const auto now = std::find(library.begin(), library.end(), entry);
    if (now == library.end()) {
        return;
    }
    remove_at(library, static_cast<size_t>(now - library.begin()));
    _save_library();
    _refresh_list();
}

}  // namespace tavrin
