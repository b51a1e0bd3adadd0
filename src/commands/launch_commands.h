#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "commands/command_context.h"
#include "commands/library_commands.h"
#include "common/dosbox_flavor.h"
#include "common/process.h"
#include "launch/running_games.h"
#include "launch/setup_program.h"
#include "library/entry.h"

namespace tavrin {

// "DOSBox Staging" or "classic DOSBox", as the program's texts name them.
QString emulator_title(DosboxFlavor flavor);

// Launching a game: the checks before a launch, the emulator run on a
// worker, and the program pickers (Change EXE, a disc game's program) that
// also recover from a failed run.
class LaunchCommands : public QObject {
    Q_OBJECT

public:
    LaunchCommands(const CommandContext& context, LibraryCommands& library, RunningGames& running);

    // Starts the game in the DOSBox its entry or the preferences ask for, or
    // in the one of `instead`, unless it runs already: then it says so. When
    // the DOSBox asked for is missing, it says so and offers the other.
    void launch(const Entry& entry, std::optional<DosboxFlavor> instead = std::nullopt);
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
    // The list is made anew, with no row selected.
    void games_changed();
    // The game whose program was chosen is the one the user works on now.
    void game_acted_on(const Entry& entry);
    // A game started or ended: the list shows which run.
    void running_changed();
    // A line for the window's status area.
    void status(const QString& text);

private:
    // One run of a set-up program or an installer (`program`, as cd_exe or
    // exe_path names one) on a worker, in the game's DOSBox with the game's
    // mounts, the game counted as running meanwhile; `then`, when given,
    // runs on the UI thread after it. How it ended is not reported: the
    // program has its own say on the screen. False (after saying why) when
    // there is no emulator.
    bool _start_run(const Entry& entry, const std::string& program, std::function<void()> then);
    void _choose_setup(const Entry& entry, const SetupPrograms& programs);
    void _run_setup(const Entry& record, const std::string& setup);
    void _offer_other_emulator(const Entry& entry, DosboxFlavor missing);
    // A run that ended as a game that plays does not, or a game whose files
    // are gone: one box says so, with what DOSBox printed last, and offers
    // the program chooser and the game's settings.
    void _report_failed_run(const Entry& entry, const QString& what_happened, const QString& why);
    // `launched_at`: the run's start, local ISO date and time.
    void _run_ended(const Entry& entry, const ProcessResult& run, const std::string& said, bool stopped,
                    const std::string& launched_at);
    // Change EXE of a disc game: its first image is read anew, on a worker.
    void _change_disc_exe(const Entry& entry);
    void _store_disc_exe(const Entry& entry, const std::string& cd_exe);
    // Puts a game last in place of every entry with its id, saves, shows
    // every game and asks for the game's name; the game launches after OK or
    // Skip.
    void _store_and_name(const Entry& record);

    CommandContext context_;
    LibraryCommands& library_;
    RunningGames& running_;
    // The games whose set-up hint was shown in this session, by id.
    std::set<std::string> hinted_;
};

}  // namespace tavrin
