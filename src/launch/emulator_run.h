#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/dosbox_flavor.h"
#include "common/process.h"
#include "controller/gamepad_poll.h"
#include "controller/pad_bindings.h"
#include "launch/emulator.h"
#include "launch/run_config.h"
#include "library/entry.h"

namespace tavrin {

// Asks the emulator for its version (standard input closed, a time limit);
// no answer, or an unclear one, counts as classic DOSBox.
DosboxFlavor detect_dosbox_flavor(const EmulatorLocation& location,
                                  std::chrono::milliseconds limit = std::chrono::milliseconds(5000));

// Reads how the connected pad numbers its inputs for a DOSBox flavour.
using PadReader = std::function<PadBindings(DosboxFlavor)>;

// What every emulator run of one program run shares: the flavour of each
// DOSBox, learnt once by the first run that needs it, and where the pad's
// numbering comes from. Each run holds it through a shared pointer, so a run
// may end after the main window closed.
class EmulatorRuns {
public:
    explicit EmulatorRuns(PadReader read_pad = connected_pad_bindings);

    DosboxFlavor flavor(const EmulatorLocation& location);
    const PadReader& read_pad() const { return read_pad_; }

private:
    std::mutex flavors_mutex_;
    std::map<std::string, DosboxFlavor> flavors_;  // by program
    PadReader read_pad_;
};

// Where the run's files come from and go.
struct RunPlaces {
    std::filesystem::path controller_maps_dir;
    std::filesystem::path bundled_maps_dir;
    // The run's configuration file and mended disc sheets while the run lasts.
    std::filesystem::path runs_dir;
    // Where DOSBox puts the run's screenshots (captures_folder); none when empty.
    std::filesystem::path captures_dir = {};
};

// At a start of the program: removes the files of runs that no longer live
// in `runs_dir` (the program was killed during them). Earlier versions also
// kept there the state of a default mapper file they had swapped; it is
// removed like the rest and acted on nowhere: the file it names lay in
// whatever folder that program was started from.
void clean_up_left_behind_runs(const std::filesystem::path& runs_dir);

// The folders that may hold the mapper files shipped with the Staging at
// `location`, in the order they are searched: `bundled_maps_dir`, then
// resources/mapperfiles beside the program (a Staging release), then
// ../share/dosbox-staging/mapperfiles from its folder (an installed Staging).
// A bare program name is found on PATH, and links are followed to the program
// itself.
std::vector<std::filesystem::path> shipped_map_dirs(const std::filesystem::path& bundled_maps_dir,
                                                    const EmulatorLocation& location);

// The mapper file of one run: the entry's generated one when its controller
// map binds any input, bound to the pad `read_pad` finds (read only then);
// else, for Staging only, the shipped map for the game's id from the folders
// of shipped_map_dirs.
std::optional<std::filesystem::path> choose_mapper_file(const Json& entry, DosboxFlavor flavor,
                                                        const RunPlaces& places, const EmulatorLocation& location,
                                                        const PadReader& read_pad = connected_pad_bindings);

// The shipped map a run of the entry would use while its controller map binds
// nothing, as choose_mapper_file finds it: only for Staging, whose flavour
// `flavor` gives; asked only when a file is found.
std::optional<std::filesystem::path> shipped_map_for(const Json& entry, const std::filesystem::path& bundled_maps_dir,
                                                     const EmulatorLocation& location,
                                                     const std::function<DosboxFlavor()>& flavor);

// One emulator run, on its worker: chooses the mapper file, writes the run's
// configuration file (which names it) and the mended copies of disc sheets
// DOSBox would not mount as they stand, starts DOSBox through `start` and
// waits for it, tells `on_exit` how it ended, and then removes the run's
// files, whatever happened.
void run_emulator(EmulatorRuns& runs, const EmulatorLocation& location, const std::vector<std::string>& cmd,
                  const Json& entry, const RunPlaces& places,
                  const std::function<ProcessResult(const std::vector<std::string>&)>& start,
                  const std::function<void(const ProcessResult&)>& on_exit, const RunOptions& options = {});

}  // namespace tavrin
