#include "commands/library_commands.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <algorithm>

#include "dialogs/controller_setup_modal.h"
#include "dialogs/rename_modal.h"
#include "library/library_ops.h"
#include "settings/game_settings_modal.h"
#include "ui/platform.h"

namespace tavrin {

LibraryCommands::LibraryCommands(const CommandContext& context, const RunningGames& running)
    : context_(context), running_(running) {}

bool LibraryCommands::save() {
    const std::optional<std::string> error = context_.library.save();
    if (error) {
        // The change stays in memory and the window shows it; the user must
        // know that it is not on disc yet. The next save that works writes it.
        context_.platform.show_error(
            context_.window, QStringLiteral("Library Not Saved"),
            QStringLiteral("The library could not be saved to\n%1\n\n%2")
                .arg(QString::fromStdString(context_.library.file().string()), QString::fromStdString(*error)));
    }
    return !error;
}

void LibraryCommands::rename(const Entry& entry, std::function<void()> then) {
    new RenameModal(
        context_.window, entry, [this](const Entry& e, const std::string& name) { store_name(e, name); },
        std::move(then));
}

void LibraryCommands::store_name(const Entry& entry, const std::string& new_name) {
    (*entry)["name"] = new_name;
    context_.library.put_back(entry);
    save();
    emit games_changed();
}

void LibraryCommands::game_settings(const Entry& entry) {
    new GameSettingsModal(context_.window, entry, context_.games_database,
                          [this, entry](const Entry& edited) { store_settings(entry, edited); });
}

void LibraryCommands::store_settings(const Entry& entry, const Entry& edited) {
    // Only the fields the dialog edits go into the game's current record (one
    // it left empty is taken out): a
    // rename or a controller map saved while the dialog was open stays. A
    // game removed meanwhile stays removed; the file is written all the same.
    const Entry record = context_.library.current_record(entry);
    if (context_.library.holds(record)) {
        for (const char* field : GameSettingsModal::edited_fields(*edited)) {
            // A field the dialog emptied out (the program's arguments) goes.
            if (const auto it = edited->find(field); it != edited->end()) {
                (*record)[field] = *it;
            } else {
                record->erase(field);
            }
        }
    }
    save();
}

void LibraryCommands::controller(const Entry& entry) {
    ui::Platform& platform = context_.platform;
    if (!entry) {
        platform.show_info(context_.window, QStringLiteral("Select a Game"),
                           QStringLiteral("Select a game from the list first, then click Controller."));
        return;
    }
    auto* dialog = new ControllerSetupModal(context_.window, platform, entry,
                                            [this](const Entry& e, const Json& map) { store_controller_map(e, map); });
    const Preferences& preferences = context_.preferences.current();
    std::vector<EmulatorLocation> candidates = emulator_candidates(preferences.own_dosbox, context_.emulators);
    const bool own_first = candidates.size() > context_.emulators.size();
    if (candidates.empty()) {
        return;
    }
    // Whether the DOSBox Staging the game runs in ships a map for it: its
    // folders are looked through, and the emulators may be asked which family
    // they are.
    platform.start_worker(context_.jobs, [&platform, dialog = QPointer(dialog), runs = context_.emulator_runs,
                                          candidates = std::move(candidates), own_first,
                                          wanted = wanted_emulator(entry_string_in_place(*entry, "emulator"),
                                                                   preferences.emulator),
                                          bundled = context_.paths.BUNDLED_MAPPERS_DIR,
                                          game = Json(*entry)](std::stop_token) {
        const auto flavor_of = [&](const EmulatorLocation& l) { return runs->flavor(l); };
        const std::optional<EmulatorLocation> location = choose_emulator(candidates, wanted, flavor_of, own_first);
        if (!location) {
            return;
        }
        std::optional<std::filesystem::path> shipped =
            shipped_map_for(game, bundled, *location, [&] { return flavor_of(*location); });
        if (!shipped) {
            return;
        }
        platform.post(qApp, [dialog, file = std::move(*shipped)] {
            if (dialog != nullptr) {
                dialog->show_shipped_map(file);
            }
        });
    });
}

void LibraryCommands::store_controller_map(const Entry& entry, const Json& ctrl_map) {
    // Only the map is the dialog's: a name or settings another dialog
    // stored while it was open stay.
    (*entry)["controller_map"] = ctrl_map;
    context_.library.put_fields(entry, {"controller_map"});
    save();
}

void LibraryCommands::remove(const Entry& entry) {
    if (!context_.library.holds(entry)) {
        return;
    }
    ui::Platform& platform = context_.platform;
    QWidget* window = context_.window;
    const QString name = QString::fromStdString(entry_name(*entry));
    const std::filesystem::path folder = entry_string(*entry, "extracted_path");
    const QString title = QStringLiteral("Remove Game");
    if (running_.running(entry_id(*entry))) {
        // Deleting the files under a running game would pull them from under
        // DOSBox and the saved games it writes.
        const int chosen = platform.ask_choice(
            window, QStringLiteral("Game Running"),
            QStringLiteral("'%1' is running, so its files cannot be deleted now.\n\n"
                           "Remove it from your library only (its files stay in %2), or wait until the game "
                           "has ended and remove it then?")
                .arg(name, QString::fromStdString(folder.string())),
            {QStringLiteral("Remove from Library Only"), QStringLiteral("Wait")}, 1);
        if (chosen == 0) {
            _take_out(entry);
        }
        return;
    }
    if (is_managed_folder(folder, context_.paths.GAMES_DIR)) {
        // Cancel is the default: a stray Return must not delete anything.
        const ui::Answer answer = platform.ask_yes_no_cancel(
            window, title,
            QStringLiteral("Remove '%1' from your library?\n\nYes = remove entry AND delete files\n"
                           "No  = remove entry only, keep files")
                .arg(name),
            ui::Answer::Cancel);
        if (answer == ui::Answer::Cancel) {
            return;
        }
        if (answer == ui::Answer::Yes) {
            // Looked for now: an import may have changed the library while the question was open.
            const Library& games = context_.library.games();
            const auto at = std::find(games.begin(), games.end(), entry);
            const Entry sharer =
                at == games.end() ? nullptr : entry_sharing_folder(games, static_cast<size_t>(at - games.begin()));
            if (sharer) {
                platform.show_info(window, title,
                                   QStringLiteral("The files of '%1' were kept: '%2' in your library still uses "
                                                  "this folder:\n%3")
                                       .arg(name, QString::fromStdString(entry_name(*sharer)),
                                            QString::fromStdString(folder.string())));
            } else {
                delete_folder_tree(folder);
            }
        }
    } else if (!platform.ask_yes_no(
                   window, title,
                   QStringLiteral("Remove '%1' from your library?\nThe game folder will not be deleted.").arg(name),
                   ui::Answer::No)) {
        return;
    }
    _take_out(entry);
}

void LibraryCommands::_take_out(const Entry& entry) {
    // An import may have replaced or added games while the question was open:
    // the entry asked about is taken out wherever it now stands.
    if (context_.library.remove(entry)) {
        save();
        emit games_changed();
    }
}

}  // namespace tavrin
