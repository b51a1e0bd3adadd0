#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/dosbox_setting.h"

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
    // Every setting outside [autoexec], cycles, memsize, xms and ems
    // included, in the order of the file; a key set twice keeps its last value.
    DosboxSettings settings;
    std::vector<ConfMount> mounts;  // in the order the [autoexec] makes them; a later one for a drive replaces an earlier
    std::vector<ConfRun> runs;      // every program started, in order
};

// The run of the program a DOS extender is given: "DOS32A GAME -X" runs GAME
// with "-X", options of the extender itself left out. Any other run, and an
// extender given no program (a resident "CWSDPMI -P"), stays as it is.
ConfRun through_extender(ConfRun run);

// Reads a DOSBox configuration's text. Never fails: what it does not
// understand is left out.
GameConf parse_game_conf(std::string_view text);

}  // namespace tavrin
