#include "controller/mapper_swap.h"

#include <fstream>
#include <iterator>

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// The saved state on disk: a line "none" (there was no default mapper file)
// or "text" (the text that follows), a line with the default mapper file's
// path, then the text.
constexpr std::string_view NO_FILE_MARK = "none\n";
constexpr std::string_view TEXT_MARK = "text\n";

std::optional<std::string> saved_state_text(const PreviousDefault& saved, const fs::path& default_path) {
    const std::string path = default_path.string();
    if (path.find('\n') != std::string::npos) {
        return std::nullopt;
    }
    if (const auto* text = std::get_if<PreviousText>(&saved)) {
        return std::string(TEXT_MARK) + path + "\n" + text->text;
    }
    return std::string(NO_FILE_MARK) + path + "\n";
}

}  // namespace

MapperSwap::MapperSwap(std::function<fs::path()> locate_default) : locate_default_(std::move(locate_default)) {}

void MapperSwap::begin(const fs::path& map_path, const fs::path& runs_dir) {
    const std::lock_guard lock(mutex_);
    if (active_runs_++ == 0) {
        default_path_ = locate_default_();
        saved_ = read_previous_default(default_path_);
        if (std::holds_alternative<NoSwap>(saved_)) {
            return;
        }
        // On disk before the default file changes, so that no moment exists
        // when the previous state lives only in memory.
        if (const std::optional<std::string> state = saved_state_text(saved_, default_path_)) {
            saved_on_disk_.emplace(runs_dir, SAVED_SWAP_PREFIX, SAVED_SWAP_SUFFIX, *state);
        }
    } else if (std::holds_alternative<NoSwap>(saved_)) {
        return;
    }
    // A later run replaces an earlier run's mapper file, not the saved state.
    copy_over_default(map_path, default_path_);
}

void MapperSwap::end() {
    const std::lock_guard lock(mutex_);
    if (active_runs_ > 0 && --active_runs_ == 0) {
        restore_dosbox_conf(saved_, default_path_);
        saved_ = NoSwap{};
        saved_on_disk_.reset();
    }
}

void put_back_left_behind_swap(const fs::path& saved_state) {
    std::ifstream in(saved_state, std::ios::binary);
    const std::string state((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool had_file = state.starts_with(TEXT_MARK);
    if (!had_file && !state.starts_with(NO_FILE_MARK)) {
        return;
    }
    const size_t path_start = (had_file ? TEXT_MARK : NO_FILE_MARK).size();
    const size_t path_end = state.find('\n', path_start);
    if (path_end == std::string::npos || path_end == path_start) {
        return;
    }
    const fs::path default_path = state.substr(path_start, path_end - path_start);
    if (had_file) {
        restore_dosbox_conf(PreviousText{state.substr(path_end + 1)}, default_path);
    } else {
        restore_dosbox_conf(NoPreviousFile{}, default_path);
    }
}

}  // namespace tavrin
