#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/entry.h"

namespace tavrin {

// Stems (lower-case) of the programs DOS games came with to set up their
// sound card, music and controls. A stem that holds "setup" counts too
// (SETUP2, ISETUP); uninstallers never do.
inline constexpr auto SETUP_PROGRAM_STEMS = std::to_array<std::string_view>({
    "setup",    "setsound", "setsnd",  "sndsetup", "soundset", "setblast", "sbconfig", "sound",
    "install",  "config",   "setm",    "setfx",    "setmusic", "setdig",   "setmidi",  "configur",
});

// True when the program's file name ("SETSOUND.EXE", any case, with or
// without folders) is that of a set-up program.
bool is_setup_program_name(std::string_view program);

// The programs of a game, in the form its `setup_exe` stores them: for a
// game run from its folder, paths relative to the folder, as `exe_path`
// ("SOUND/SETSOUND.EXE"); for a disc game, DOS paths marked with their
// drive, as `cd_exe` ("C:\GAME\SETUP.EXE" installed beside the disc,
// "D:\SETUP.EXE" on the first disc, "A:\INSTALL.BAT" on the first floppy).
// `all` holds every program, `fitting` the set-up programs among them,
// each in detection's order. Reads the game's folder and first media.
struct SetupPrograms {
    std::vector<std::string> all;
    std::vector<std::string> fitting;
};
SetupPrograms find_setup_programs(const Json& entry);

// The set-up program to run without asking: the one the user chose before
// (`setup_exe`) while the game still has it, else the only fitting one.
// Nothing when the user must choose.
std::optional<std::string> settled_setup_program(const Json& entry, const SetupPrograms& programs);

}  // namespace tavrin
