#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include "common/held_file.h"
#include "controller/mapper_files.h"

namespace tavrin {

// DOSBox's default mapper file is one file for every emulator run. The first
// of overlapping runs saves what it held; later runs only put their own
// mapper file in place; the last run to end puts the saved state back,
// whatever order the runs end in. Held by every run through a shared pointer,
// so it outlives the main window.
//
// The saved state is also kept on disk, in a held file of the runs' folder,
// until it is put back: when the program is killed during a run,
// put_back_left_behind_swap restores it at the next start.
class MapperSwap {
public:
    explicit MapperSwap(std::function<std::filesystem::path()> locate_default = _default_mapper_path);

    // `runs_dir` keeps the saved state while the swap lasts.
    void begin(const std::filesystem::path& map_path, const std::filesystem::path& runs_dir);
    void end();

private:
    std::function<std::filesystem::path()> locate_default_;
    std::mutex mutex_;
    int active_runs_ = 0;
    PreviousDefault saved_ = NoSwap{};
    std::filesystem::path default_path_;
    std::optional<HeldFile> saved_on_disk_;
};

// The names of the files that keep a swap's saved state in the runs' folder.
inline constexpr const char* SAVED_SWAP_PREFIX = "mapper-";
inline constexpr const char* SAVED_SWAP_SUFFIX = ".saved";

// Puts back the default mapper file from a saved state that a killed program
// left behind; a file that does not hold one is ignored.
void put_back_left_behind_swap(const std::filesystem::path& saved_state);

}  // namespace tavrin
