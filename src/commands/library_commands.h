#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "commands/command_context.h"
#include "launch/running_games.h"
#include "library/entry.h"

namespace tavrin {

// The commands that edit the library: Rename, Game Settings, Controller and
// Remove, the stores of their dialogs' results, and the save every command
// ends with.
class LibraryCommands : public QObject {
    Q_OBJECT

public:
    LibraryCommands(const CommandContext& context, const RunningGames& running);

    // Writes the library file; false (after an error box saying why) when it
    // could not be written.
    bool save();

    // Asks for the game's name; `then` runs after OK or Skip.
    void rename(const Entry& entry, std::function<void()> then = {});
    void store_name(const Entry& entry, const std::string& new_name);
    void game_settings(const Entry& entry);
    // `edited` is the dialog's copy of `entry`.
    void store_settings(const Entry& entry, const Entry& edited);
    // Opens the controller set-up of the game; without one, says to select one.
    void controller(const Entry& entry);
    void store_controller_map(const Entry& entry, const Json& ctrl_map);
    // Asks, then removes the game; a running game's files are never deleted.
    void remove(const Entry& entry);
    // Remove of several games at once: one question that counts them.
    void remove_games(const std::vector<Entry>& games);
    // Shows the game's folder in the desktop's file manager.
    void open_folder(const Entry& entry);
    // A run of the game ended: when it was started (local ISO date and
    // time) and how many seconds it ran join its record.
    void store_play(const Entry& entry, const std::string& started_at, long long seconds);

signals:
    // The games or their names changed: the list is made anew, with no row
    // selected.
    void games_changed();
    // A game's record changed in what the list is sorted by or the details
    // show: the list keeps what it shows.
    void game_changed();

private:
    // Takes the game out wherever it now stands, saves and shows it.
    void _take_out(const Entry& entry);

    CommandContext context_;
    const RunningGames& running_;
};

}  // namespace tavrin
