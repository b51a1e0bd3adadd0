#include "commands/library_commands.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <iterator>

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

void LibraryCommands::remove_games(const std::vector<Entry>& games) {
    std::vector<Entry> held;
    std::copy_if(games.begin(), games.end(), std::back_inserter(held),
                 [this](const Entry& e) { return context_.library.holds(e); });
    if (held.size() <= 1) {
        if (!held.empty()) {
            remove(held.front());
        }
        return;
    }
    ui::Platform& platform = context_.platform;
    QWidget* window = context_.window;
    const std::filesystem::path& games_dir = context_.paths.GAMES_DIR;
    const QString title = QStringLiteral("Remove Games");
    // The names asked about, as many as a box shows well.
    constexpr size_t NAMES_SHOWN = 10;
    QString names;
    for (size_t i = 0; i < held.size() && i < NAMES_SHOWN; ++i) {
        names += QStringLiteral("\n  ") + QString::fromStdString(entry_name(*held[i]));
    }
    if (held.size() > NAMES_SHOWN) {
        names += QStringLiteral("\n  ... and %1 more").arg(held.size() - NAMES_SHOWN);
    }
    const QString question = QStringLiteral("Remove these %1 games from your library?\n%2").arg(held.size()).arg(names);
    const bool any_managed = std::any_of(held.begin(), held.end(), [&](const Entry& e) {
        return is_managed_folder(entry_string(*e, "extracted_path"), games_dir);
    });
    bool delete_files = false;
    if (any_managed) {
        const ui::Answer answer = platform.ask_yes_no_cancel(
            window, title,
            question + QStringLiteral("\n\nYes = remove entries AND delete files\n"
                                      "No  = remove entries only, keep files\n\n"
                                      "Folders outside Tavrin's games folder are never deleted."),
            ui::Answer::Cancel);
        if (answer == ui::Answer::Cancel) {
            return;
        }
        delete_files = answer == ui::Answer::Yes;
    } else if (!platform.ask_yes_no(window, title,
                                    question + QStringLiteral("\nTheir game folders will not be deleted."),
                                    ui::Answer::No)) {
        return;
    }
    // An import may have changed the library while the question was open:
    // each game is taken out wherever it now stands.
    std::vector<Entry> removed;
    for (const Entry& e : held) {
        if (context_.library.remove(e)) {
            removed.push_back(e);
        }
    }
    QStringList shared;
    QStringList running;
    for (const Entry& e : delete_files ? removed : std::vector<Entry>{}) {
        const std::filesystem::path folder = entry_string(*e, "extracted_path");
        if (!is_managed_folder(folder, games_dir)) {
            continue;
        }
        // A game still in the library that uses the folder keeps its files,
        // and so does a running game: DOSBox and its saved games use them.
        Library with_it = context_.library.games();
        with_it.push_back(e);
        if (running_.running(entry_id(*e))) {
            running << QString::fromStdString(folder.string());
        } else if (entry_sharing_folder(with_it, with_it.size() - 1)) {
            shared << QString::fromStdString(folder.string());
        } else {
            delete_folder_tree(folder);
        }
    }
    QString kept;
    if (!shared.isEmpty()) {
        kept += QStringLiteral("These folders were kept: games in your library still use them:\n%1")
                    .arg(shared.join(QStringLiteral("\n")));
    }
    if (!running.isEmpty()) {
        kept += QStringLiteral("%1These folders were kept: their games are running:\n%2")
                    .arg(kept.isEmpty() ? QString() : QStringLiteral("\n\n"), running.join(QStringLiteral("\n")));
    }
    if (!kept.isEmpty()) {
        platform.show_info(window, title, kept);
    }
    if (!removed.empty()) {
        save();
        emit games_changed();
    }
}

void LibraryCommands::open_folder(const Entry& entry) {
    const std::filesystem::path folder = entry_string(*entry, "extracted_path");
    const QString shown = QFile::decodeName(QByteArray::fromStdString(folder.string()));
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        context_.platform.show_error(context_.window, QStringLiteral("Folder Not Found"),
                                     QStringLiteral("The folder of '%1' is not there:\n%2")
                                         .arg(QString::fromStdString(entry_name(*entry)), shown));
    } else if (!context_.platform.open_folder(folder)) {
        context_.platform.show_error(context_.window, QStringLiteral("Cannot Open Folder"),
                                     QStringLiteral("No file manager could be asked to show\n%1").arg(shown));
    }
}

void LibraryCommands::store_play(const Entry& entry, const std::string& started_at, long long seconds) {
    // A game removed while it ran stays removed.
    if (!context_.library.holds(entry)) {
        return;
    }
    (*entry)["last_played"] = started_at;
    (*entry)["time_played"] = entry_int(*entry, "time_played", 0) + std::max(seconds, 0LL);
    save();
    emit game_changed();
}

}  // namespace tavrin
