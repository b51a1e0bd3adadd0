#pragma once

#include <filesystem>
#include <functional>
#include <mutex>

#include "controller/mapper_files.h"

namespace tavrin {

// DOSBox's default mapper file is one file for every emulator run. The first
// of overlapping runs saves what it held; later runs only put their own
// mapper file in place; the last run to end puts the saved state back,
// whatever order the runs end in. Held by every run through a shared pointer,
// so it outlives the main window.
class MapperSwap {
public:
    explicit MapperSwap(std::function<std::filesystem::path()> locate_default = _default_mapper_path);

    void begin(const std::filesystem::path& map_path);
    void end();

private:
    std::function<std::filesystem::path()> locate_default_;
    std::mutex mutex_;
    int active_runs_ = 0;
    PreviousDefault saved_ = NoSwap{};
    std::filesystem::path default_path_;
};

}  // namespace tavrin
