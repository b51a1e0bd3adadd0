#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "detection/game_conf.h"

namespace tavrin {

// A game's own configuration file and what it says.
struct FoundGameConf {
    std::filesystem::path file;  // canonical
    GameConf conf;
};

// The DOSBox configuration that came with the game in `game_dir`:
// `.jsdos/dosbox.conf` first, then the `dosbox*.conf` files at the top of the
// folder and one folder down, in name order; of those whose [autoexec]
// mounts a drive, the first that runs the game, before one that runs nothing
// of the folder, before one that runs a set-up or helper program (a pack's
// "settings" configuration beside its "single" one). Settings it leaves out
// are taken from the other `dosbox*.conf` files beside it (DOSBox is often
// given several, one over the other). Nothing when the game brings none.
std::optional<FoundGameConf> find_game_conf(const std::filesystem::path& game_dir);

// The file or folder inside `game_dir` that a host path written in the game's
// configuration `conf_file` names. Relative paths are tried from the
// configuration's folder, the folder above a `.jsdos` folder, the game folder
// and its DOSBox folders (packs start DOSBox from there); names are matched
// without regard to case, as DOS does. Nothing when it leads out of the game
// folder or does not exist.
std::optional<std::filesystem::path> resolve_conf_host_path(const std::filesystem::path& game_dir,
                                                            const std::filesystem::path& conf_file,
                                                            std::string_view written);

// The program file inside `game_dir` that `run` starts from the folder mounted
// at its drive, found as DOS finds it: with the written extension, or trying
// .COM, .EXE and .BAT in that order. Nothing when the drive is not a mounted
// folder of the game or the program is not there.
std::optional<std::filesystem::path> resolve_conf_run(const std::filesystem::path& game_dir, const FoundGameConf& found,
                                                      const ConfRun& run);

// A program the configuration starts, with the arguments it is given.
struct ConfProgram {
    std::filesystem::path file;  // canonical, inside the game folder
    std::string args;            // as written, empty for none
};

// The program that starts the game: the last program the configuration runs
// that lies in the game folder, the one a DOS extender is given rather than
// the extender. Nothing when there is none.
std::optional<ConfProgram> game_conf_program(const std::filesystem::path& game_dir, const FoundGameConf& found);

// Finds `relative` (either slash, "." and ".." allowed) below `base` matching
// each name without regard to case; an exact match wins. Nothing when a part
// is missing.
std::optional<std::filesystem::path> find_case_insensitive(const std::filesystem::path& base,
                                                           std::string_view relative);

}  // namespace tavrin
