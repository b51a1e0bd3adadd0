#pragma once

#include <memory>
#include <optional>

#include "commands/import_commands.h"
#include "commands/launch_commands.h"
#include "commands/library_commands.h"
#include "commands/preferences_commands.h"
#include "common/job_runner.h"
#include "common/paths.h"
#include "launch/emulator.h"
#include "launch/emulator_run.h"
#include "launch/running_games.h"
#include "library/library_store.h"
#include "metadata/games_database.h"
#include "preferences/preferences.h"
#include "ui/window_settings.h"
#include "window/app.h"

namespace tavrin {

namespace ui {
class Platform;
}

// One open library: the store that owns it, the workers, the emulators, the
// main window and the commands, built and wired together. The workers end
// before anything they report to goes.
class Program {
public:
    Program(Paths paths, ui::Platform& platform);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // For the program's end, before the window goes: the library's records
    // are left to the system instead of being freed one by one.
    void leave_library_to_exit() { library.leave_to_exit(); }

    const Paths paths;
    LibraryStore library;
    PreferencesStore preferences;
    JobRunner jobs;
    // The user's own database when there is one, else the shipped one.
    const std::shared_ptr<const GamesDatabase> games_database;
    // Every DOSBox found at start, in the order they are looked for.
    std::vector<EmulatorLocation> emulators;
    std::shared_ptr<EmulatorRuns> emulator_runs = std::make_shared<EmulatorRuns>();
    RunningGames running_games;
    ui::WindowSettings window_settings;
    std::unique_ptr<App> window;
    std::unique_ptr<LibraryCommands> library_commands;
    std::unique_ptr<LaunchCommands> launch_commands;
    std::unique_ptr<ImportCommands> import_commands;
    std::unique_ptr<PreferencesCommands> preferences_commands;
};

}  // namespace tavrin
