#pragma once

#include <QObject>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/command_context.h"
#include "commands/library_commands.h"
#include "library/entry.h"

namespace tavrin {

// Launching a game: the checks before a launch, the emulator run on a
// worker, and the program pickers (Change EXE, a disc game's program) that
// also recover from a failed run.
class LaunchCommands : public QObject {
    Q_OBJECT

public:
    LaunchCommands(const CommandContext& context, LibraryCommands& library);

    void launch(const Entry& entry);
    // Change EXE: the programs of the game's folder, or of a disc game's disc.
    void change_exe(const Entry& entry);
    // Stores a program chosen in the picker, then names and launches the game.
    void store_chosen_exe(const Entry& entry, const std::filesystem::path& chosen, const std::filesystem::path& dest);
    // Stores the chosen program in the entry; false (after saying why) when
    // it lies outside the game folder.
    bool take_chosen_exe(const Entry& entry, const std::filesystem::path& chosen, const std::filesystem::path& dest);
    // Asks for the game's name; the game launches after OK or Skip.
    void name_then_launch(const Entry& record);
    // The picker of a disc game's program among `choices`.
    void pick_disc_exe(const Entry& entry, std::vector<std::string> choices);
    void show_disc_tip(const Entry& entry);

signals:
    // The list is made anew, with no row selected.
    void games_changed();

private:
    // Change EXE of a disc game: its first image is read anew, on a worker.
    void _change_disc_exe(const Entry& entry);
    void _store_disc_exe(const Entry& entry, const std::string& cd_exe);
    // Puts a game last in place of every entry with its id, saves, shows
    // every game and asks for the game's name; the game launches after OK or
    // Skip.
    void _store_and_name(const Entry& record);

    CommandContext context_;
    LibraryCommands& library_;
};

}  // namespace tavrin
