#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Endings of disc image files, written all lower-case or all upper-case.
inline constexpr std::array<std::string_view, 5> CD_IMAGE_EXTS = {".bin", ".cue", ".img", ".iso", ".mdf"};

// Sub-folder names (lower-cased) where a game keeps its discs.
inline constexpr std::array<std::string_view, 12> CD_FOLDER_NAMES = {
    "cd-rom", "cd", "cd1", "cd2", "dvd", "disc", "disk", "cdrom", "disc1", "disc2", "disk1", "disk2"};

// The disc images of a game folder, sorted by plain character order of the
// path text: every image at any depth (links to folders are not followed),
// or failing that the images directly inside the first disc-named
// sub-folder that has any (a link to a folder counts there). Each path is
// `game_dir` joined with the path below it. Empty when there is none or the
// folder cannot be listed.
std::vector<std::string> detect_cd_source(const std::filesystem::path& game_dir);

// True when the name ends in a disc image extension written all lower-case
// or all upper-case (".iso", ".ISO"; not ".Iso").
bool is_cd_image_name(std::string_view name);

}  // namespace tavrin
