#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "common/job_runner.h"
#include "common/paths.h"
#include "launch/emulator.h"
#include "launch/emulator_run.h"
#include "library/library_store.h"
#include "metadata/games_database.h"
#include "preferences/preferences.h"

class QWidget;

namespace tavrin {

namespace ui {
class Platform;
}

// What the commands work with. Start-up owns each part; every part outlives
// the commands.
struct CommandContext {
    LibraryStore& library;
    ui::Platform& platform;
    // Every worker of the commands: imports, disc scans and emulator runs.
    JobRunner& jobs;
    const Paths& paths;
    // Found once at start; an emulator installed later is seen at the next
    // start (the user's own program of the preferences is looked at anew).
    const std::vector<EmulatorLocation>& emulators;
    PreferencesStore& preferences;
    // What all emulator runs share; every run holds it, so it outlives the window.
    const std::shared_ptr<EmulatorRuns>& emulator_runs;
    // Handed to the workers that look games up, and to the settings dialog.
    const std::shared_ptr<const GamesDatabase>& games_database;
    // The main window: the parent of the commands' dialogs and boxes.
    QWidget* window;
};

}  // namespace tavrin
