/*
 * Carries out one emulator run, from learning the program's flavour to reporting how it ended. The
 * flavour comes first because the mapper file, the configuration text and the floppy mounts all
 * depend on it. EmulatorRuns is shared between runs and keeps the flavours under a lock; the rest
 * works on its arguments and on files in the run's folders.
 */
#include "launch/emulator_run.h"

#include "common/held_file.h"
#include "controller/mapper_files.h"
#include "launch/launch_command.h"
#include "launch/run_config.h"

namespace tavrin {

namespace fs = std::filesystem;

// DOSBox prints its version and exits at once; the limit only guards against
// a program that never answers.
DosboxFlavor detect_dosbox_flavor(const EmulatorLocation& location, std::chrono::milliseconds limit) {
    std::vector<std::string> argv{location.program};
    argv.insert(argv.end(), location.leading_args.begin(), location.leading_args.end());
    argv.push_back("--version");
    const ProcessResult result = run_process_within(argv, limit);
    // A program that did not end normally has its output ignored, even if it printed something
    // before that.
    if (!result.exited_normally) {
        return DosboxFlavor::Classic;
    }
    // Both output streams are joined, so the version is found whichever one the program prints it
    // on.
    return flavor_from_version_text(result.out + result.err);
}

EmulatorRuns::EmulatorRuns(PadReader read_pad) : read_pad_(std::move(read_pad)) {}

// The answer is kept by program path alone, without the leading arguments, and a fallback to
// classic is kept like any other answer. The lock is held while the program is asked, so a run
// that needs another program's flavour waits too.
DosboxFlavor EmulatorRuns::flavor(const EmulatorLocation& location) {
    // Asked under the lock: two runs starting together ask the program once.
    const std::lock_guard lock(flavors_mutex_);
    const auto known = flavors_.find(location.program);
    if (known != flavors_.end()) {
        return known->second;
    }
    const DosboxFlavor flavor = detect_dosbox_flavor(location);
    flavors_.emplace(location.program, flavor);
    return flavor;
}

void clean_up_left_behind_runs(const fs::path& runs_dir) {
    for_each_left_behind(runs_dir, [](const fs::path&) {});
}

std::vector<fs::path> shipped_map_dirs(const fs::path& bundled_maps_dir, const EmulatorLocation& location) {
    std::vector<fs::path> dirs{bundled_maps_dir};
    fs::path program = location.program;
    // A bare name has no folder to search beside. When PATH does not lead to it either, only the
    // bundled folder is left.
    if (!program.has_parent_path()) {
        const std::optional<fs::path> found = find_on_path(location.program);
        if (!found) {
            return dirs;
        }
        program = *found;
    }
    std::error_code ec;
    // If /usr/bin/dosbox links to /opt/ds/dosbox, the folders added are
    // /opt/ds/resources/mapperfiles and /opt/share/dosbox-staging/mapperfiles. When the path
    // cannot be resolved, the absolute path stands in, with its links not followed.
    fs::path real = fs::canonical(program, ec);
    if (ec) {
        real = fs::absolute(program, ec);
    }
    const fs::path folder = real.parent_path();
    dirs.push_back(folder / "resources" / "mapperfiles");
    dirs.push_back((folder / ".." / "share" / "dosbox-staging" / "mapperfiles").lexically_normal());
    return dirs;
}

std::optional<fs::path> shipped_map_for(const Json& entry, const fs::path& bundled_maps_dir,
                                        const EmulatorLocation& location, const std::function<DosboxFlavor()>& flavor) {
    std::optional<fs::path> shipped = get_bundled_map(entry, shipped_map_dirs(bundled_maps_dir, location));
    // Staging's own files name events and pads as Staging does.
    if (shipped && flavor() != DosboxFlavor::Staging) {
        return std::nullopt;
    }
    return shipped;
}

std::optional<fs::path> choose_mapper_file(const Json& entry, DosboxFlavor flavor, const RunPlaces& places,
                                           const EmulatorLocation& location, const PadReader& read_pad) {
    // The map the user built for the game wins over any shipped one.
    const auto map = entry.find("controller_map");
    if (map != entry.end() && has_usable_pair(*map)) {
        // When no file comes back for the user's map, the run goes on to look for a shipped one.
        if (auto own = prepare_controller_map(entry, places.controller_maps_dir, flavor, read_pad(flavor))) {
            return own;
        }
    }
    return shipped_map_for(entry, places.bundled_maps_dir, location, [flavor] { return flavor; });
}

void run_emulator(EmulatorRuns& runs, const EmulatorLocation& location, const std::vector<std::string>& cmd,
                  const Json& entry, const RunPlaces& places,
                  const std::function<ProcessResult(const std::vector<std::string>&)>& start,
                  const std::function<void(const ProcessResult&)>& on_exit, const RunOptions& options) {
    const DosboxFlavor flavor = runs.flavor(location);
    const std::optional<fs::path> mapper = choose_mapper_file(entry, flavor, places, location, runs.read_pad());
    // DOSBox reads the mapper file from the run's configuration: no file of
    // its own is touched.
    RunOptions run_options = options;
    // A captures folder given in the places replaces the one in the options; an empty one leaves
    // the options as they came.
    if (!places.captures_dir.empty()) {
        run_options.captures_folder = places.captures_dir;
    }
    // conf and sheets must stay named locals of this function: their files are needed until start
    // returns, and going out of scope ends their use even when start or on_exit throws.
    const RunConfFile conf(places.runs_dir, run_conf_text(entry, flavor, mapper, run_options));
    const RunDiscSheets sheets(places.runs_dir, entry);
    const std::vector<std::string> mounted = floppies_as_mounted_by(flavor, entry, sheets.mounted_in(cmd));
    // Without a configuration file to name, DOSBox is still started, with the mounts alone.
    // on_exit is called while conf and sheets still exist.
    on_exit(start(conf.path().empty() ? mounted : with_run_conf(mounted, conf.path())));
}

}  // namespace tavrin
