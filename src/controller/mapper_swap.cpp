#include "controller/mapper_swap.h"

namespace tavrin {

MapperSwap::MapperSwap(std::function<std::filesystem::path()> locate_default)
    : locate_default_(std::move(locate_default)) {}

void MapperSwap::begin(const std::filesystem::path& map_path) {
    const std::lock_guard lock(mutex_);
    if (active_runs_++ == 0) {
        default_path_ = locate_default_();
        saved_ = patch_dosbox_conf(map_path, default_path_);
    } else if (!std::holds_alternative<NoSwap>(saved_)) {
        // What the file holds now is an earlier run's mapper file, not the
        // state to put back.
        patch_dosbox_conf(map_path, default_path_);
    }
}

void MapperSwap::end() {
    const std::lock_guard lock(mutex_);
    if (active_runs_ > 0 && --active_runs_ == 0) {
        restore_dosbox_conf(saved_, default_path_);
        saved_ = NoSwap{};
    }
}

}  // namespace tavrin
