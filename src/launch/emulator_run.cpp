#include "launch/emulator_run.h"

#include "common/held_file.h"
#include "controller/mapper_files.h"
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
    if (!result.exited_normally) {
        return DosboxFlavor::Classic;
    }
    return flavor_from_version_text(result.out + result.err);
}

EmulatorRuns::EmulatorRuns(std::function<std::filesystem::path()> locate_default_mapper, PadReader read_pad)
    : swap_(std::move(locate_default_mapper)), read_pad_(std::move(read_pad)) {}

DosboxFlavor EmulatorRuns::flavor(const EmulatorLocation& location) {
    std::call_once(flavor_once_, [&] { flavor_ = detect_dosbox_flavor(location); });
    return flavor_;
}

void clean_up_left_behind_runs(const fs::path& runs_dir) {
    for_each_left_behind(runs_dir, [](const fs::path& file) {
        const std::string name = file.filename().string();
        if (name.starts_with(SAVED_SWAP_PREFIX) && name.ends_with(SAVED_SWAP_SUFFIX)) {
            put_back_left_behind_swap(file);
        }
    });
}

std::vector<fs::path> shipped_map_dirs(const fs::path& bundled_maps_dir, const EmulatorLocation& location) {
    std::vector<fs::path> dirs{bundled_maps_dir};
    fs::path program = location.program;
    if (!program.has_parent_path()) {
        const std::optional<fs::path> found = find_on_path(location.program);
        if (!found) {
            return dirs;
        }
        program = *found;
    }
    std::error_code ec;
    fs::path real = fs::canonical(program, ec);
    if (ec) {
        real = fs::absolute(program, ec);
    }
    const fs::path folder = real.parent_path();
    dirs.push_back(folder / "resources" / "mapperfiles");
    dirs.push_back((folder / ".." / "share" / "dosbox-staging" / "mapperfiles").lexically_normal());
    return dirs;
}

std::optional<fs::path> choose_mapper_file(const Json& entry, DosboxFlavor flavor, const RunPlaces& places,
                                           const EmulatorLocation& location, const PadReader& read_pad) {
    if (flavor == DosboxFlavor::Staging) {
        for (const fs::path& dir : shipped_map_dirs(places.bundled_maps_dir, location)) {
            if (auto bundled = get_bundled_map(entry, dir)) {
                return bundled;
            }
        }
    }
    if (!has_controller_map(entry)) {
        return std::nullopt;
    }
    return prepare_controller_map(entry, places.controller_maps_dir, flavor, read_pad(flavor));
}

void run_emulator(EmulatorRuns& runs, const EmulatorLocation& location, const std::vector<std::string>& cmd,
                  const Json& entry, const RunPlaces& places,
                  const std::function<ProcessResult(const std::vector<std::string>&)>& start,
                  const std::function<void(const ProcessResult&)>& on_exit) {
    const DosboxFlavor flavor = runs.flavor(location);
    const std::optional<fs::path> mapper = choose_mapper_file(entry, flavor, places, location, runs.read_pad());
    // Puts the default mapper file back last, after the configuration file
    // is gone, however the run ends.
    struct SwapEnd {
        MapperSwap* swap;
        ~SwapEnd() {
            if (swap != nullptr) {
                swap->end();
            }
        }
    } swap_end{nullptr};
    if (mapper) {
        runs.mapper_swap().begin(*mapper, places.runs_dir);
        swap_end.swap = &runs.mapper_swap();
    }
    const RunConfFile conf(places.runs_dir, run_conf_text(entry, flavor, mapper));
    const RunDiscSheets sheets(places.runs_dir, entry);
    const std::vector<std::string> mounted = sheets.mounted_in(cmd);
    on_exit(start(conf.path().empty() ? mounted : with_run_conf(mounted, conf.path())));
}

}  // namespace tavrin
