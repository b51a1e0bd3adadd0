#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Stems (lower-case) of programs on a disc that never start the game itself.
inline constexpr std::array<std::string_view, 28> _ISO_EXE_BLACKLIST = {
    "cfg",     "run",     "help",    "logo",    "main",    "read",     "intro",    "movie",    "patch",   "setup",
    "start",   "config",  "dos4gw",  "dosbox",  "himemx",  "readme",   "uninst",   "update",   "convert", "cwsdpmi",
    "directx", "dxsetup", "fixsave", "install", "scummvm", "loadpats", "register", "uninstall"};

// The most directory records a disc image is walked for; the walk ends
// there with the names found so far. A crowded 650 MB CD holds about 5,000
// files, so this is forty times a full disc, and still only milliseconds
// and a few megabytes to walk, whatever a damaged or crafted image claims.
inline constexpr size_t ISO_MAX_DIRECTORY_RECORDS = 200'000;

// The programs on a disc image that may start the game, for the user to
// choose from: EXE, then BAT, then COM, each group in character order,
// upper-case. A program in the root is its name (GAME.EXE); one in a folder
// is its path from the root, with a backslash in front (\GAME\GAME.EXE), so
// that same-named programs in different folders stay apart. The names are
// those of the ISO 9660 directory records (never Joliet or Rock Ridge names).
// Reads plain ISO images, raw 2352-byte BIN/IMG images and, through a CUE
// sheet, the file of its first data track. Any image that cannot be read
// gives an empty list.
std::vector<std::string> scan_iso_for_exes(const std::filesystem::path& iso_path);

// The choice rule of scan_iso_for_exes applied to files as recorded on a
// disc, with their folders ("GAME\GAME.EXE;1").
std::vector<std::string> rank_disc_exes(const std::vector<std::string>& recorded_names);

// Every file in the ISO 9660 directory records of an image, as recorded,
// with the folders it lies in from the root, apart by backslashes
// ("GAME\GAME.EXE;1"), each once and in no particular order: the folders are
// walked from the root, at most eight levels deep, each directory block read
// at most once, up to ISO_MAX_DIRECTORY_RECORDS records. Nothing when the
// image cannot be read.
std::optional<std::vector<std::string>> iso_record_names(const std::filesystem::path& image);

// The file holding the first data track of a CUE sheet, looked for in the
// sheet's folder; nothing when the sheet names none.
std::optional<std::filesystem::path> cue_data_file(const std::filesystem::path& cue_sheet);

}  // namespace tavrin
