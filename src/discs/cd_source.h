#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Endings of disc image files, written all lower-case or all upper-case.
inline constexpr std::array<std::string_view, 5> CD_IMAGE_EXTS = {".bin", ".cue", ".img", ".iso", ".mdf"};

// Sub-folder names (lower-cased) where a game keeps its discs.
inline constexpr std::array<std::string_view, 12> CD_FOLDER_NAMES = {
    "cd-rom", "cd", "cd1", "cd2", "dvd", "disc", "disk", "cdrom", "disc1", "disc2", "disk1", "disk2"};

// The discs of a game folder, disc 1 first. They are looked for in the
// folder and in its direct sub-folders, as deep as disc sets are kept
// (CD1/, Disc 2/); a link to a folder counts there only under a disc-folder
// name. Each CUE sheet is one disc, and the files it names are not discs of
// their own; any other image counts when it holds a disc (is_disc_image).
// Ordered by disc_number, ties and images without a number in character
// order of the path; each path is `game_dir` joined with the path below it.
// Empty when there is none or the folder cannot be listed.
std::vector<std::string> detect_cd_source(const std::filesystem::path& game_dir);

// The floppy images of a game folder (floppy_kind), disk 1 first: looked
// for and ordered as detect_cd_source finds and orders discs. An image that
// holds a disc is a disc, not a floppy.
std::vector<std::string> detect_floppies(const std::filesystem::path& game_dir);

// The hard-disk images of a game folder (read_hard_disk), looked for and
// ordered as detect_cd_source finds and orders discs.
std::vector<std::string> detect_hard_disks(const std::filesystem::path& game_dir);

// True when the name ends in one of `endings` written all lower-case or all
// upper-case (".iso", ".ISO"; not ".Iso").
bool has_image_ending(std::string_view name, std::span<const std::string_view> endings);

// True when the name ends in a disc image extension, as has_image_ending.
bool is_cd_image_name(std::string_view name);

// True when the file holds an ISO 9660 volume at sector 16, in 2048-byte
// sectors or in raw 2352-byte sectors (mode 1 or mode 2), as DOSBox mounts
// them; a data file that merely ends in .bin is not a disc.
bool is_disc_image(const std::filesystem::path& file);

// The disc an image stands for in a set, from its name ("Game (Disc 2)",
// "Disc2", "CD1", "cd_2", "game-2") or, failing that, from its folder's name
// below the game folder ("CD2/GAME.ISO"); nothing when neither says.
std::optional<int> disc_number(const std::filesystem::path& below_game_dir);

}  // namespace tavrin
