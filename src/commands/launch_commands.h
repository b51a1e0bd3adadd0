#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "commands/command_context.h"
#include "commands/library_commands.h"
#include "launch/setup_program.h"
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
    // Run Set-up: the game's set-up program with the game's mounts and
    // settings; the program is chosen once when the game's programs do not
    // settle it, and kept in `setup_exe`.
    void run_setup(const Entry& entry);
    // Runs a game's installer (`installer`, as cd_exe names a program) with
    // the game's media and its folder as C:; `then` runs on the UI thread
    // once DOSBox has closed. False (after saying why) when there is no
    // emulator.
    bool run_installer(const Entry& entry, const std::string& installer, std::function<void()> then);

signals:
    // The list shows every game anew.
    void games_changed();
    // A line for the window's status area.
    void status(const QString& text);

private:
    // Starts one emulator run of `cmd` on a worker. A failed run of the game
    // (`game`) opens the picker of its program; a set-up's does not.
    // `then`, when given, runs on the UI thread after the run.
    void _start_run(const Entry& entry, const std::vector<std::string>& cmd, bool game,
                    std::function<void()> then = {});
    void _choose_setup(const Entry& entry, const SetupPrograms& programs);
    void _run_setup(const Entry& record, const std::string& setup);
    // Change EXE of a disc game: its first image is read anew, on a worker.
    void _change_disc_exe(const Entry& entry);
    void _store_disc_exe(const Entry& entry, const std::string& cd_exe);
    // Puts a game last in place of every entry with its id, saves, shows
    // every game and asks for the game's name; the game launches after OK or
    // Skip.
    void _store_and_name(const Entry& record);

    CommandContext context_;
    LibraryCommands& library_;
    // The games whose set-up hint was shown in this session, by id.
    std::set<std::string> hinted_;
};

}  // namespace tavrin
