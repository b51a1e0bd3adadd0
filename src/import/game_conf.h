#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// A drive that a game's DOSBox configuration mounts in its [autoexec].
struct ConfMount {
    char drive = 'C';                // upper case
    bool image = false;              // `imgmount` (disc or disk images) rather than `mount` (a folder)
    std::vector<std::string> paths;  // host paths as written, quotes removed; several for a set of discs
    std::string type;                // the -t value lower-cased ("iso", "cdrom", "floppy"...), empty when not given
};

// A program that the [autoexec] starts.
struct ConfRun {
    char drive = 'C';     // the current drive when it runs, upper case
    std::string folder;   // the DOS folder the `cd`s led to, backslashes, no drive, "" for the root
    std::string program;  // the program as written ("GAME.EXE", "game", "\GAME\GO.BAT"), without `call`/`lh`/`loadfix`
    std::string args;     // the rest of the line
};

// What a game's DOSBox configuration says. Settings are kept as written and
// empty when the file does not set them.
struct GameConf {
    std::string cycles;   // [cpu] cycles: "auto", "max", "fixed 12000", "20000"...
    std::string memsize;  // [dosbox] memsize, in MB
    std::string xms;      // [dos] xms: "true" / "false"
    std::string ems;      // [dos] ems
    std::vector<ConfMount> mounts;  // in the order the [autoexec] makes them; a later one for a drive replaces an earlier
    std::vector<ConfRun> runs;      // every program started, in order
};

// Reads a DOSBox configuration's text. Never fails: what it does not
// understand is left out.
GameConf parse_game_conf(std::string_view text);

// A game's own configuration file and what it says.
struct FoundGameConf {
    std::filesystem::path file;  // canonical
    GameConf conf;
};

// The DOSBox configuration that came with the game in `game_dir`:
// `.jsdos/dosbox.conf` first, then the `dosbox*.conf` files at the top of the
// folder and one folder down, in name order; the first whose [autoexec]
// mounts a drive. Settings it leaves out are taken from the other
// `dosbox*.conf` files beside it (DOSBox is often given several, one over
// the other). Nothing when the game brings none.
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

// The program that starts the game: the last program the configuration runs
// that lies in the game folder. Nothing when there is none.
std::optional<std::filesystem::path> game_conf_program(const std::filesystem::path& game_dir,
                                                       const FoundGameConf& found);

// Finds `relative` (either slash, "." and ".." allowed) below `base` matching
// each name without regard to case; an exact match wins. Nothing when a part
// is missing.
std::optional<std::filesystem::path> find_case_insensitive(const std::filesystem::path& base,
                                                           std::string_view relative);

}  // namespace tavrin
