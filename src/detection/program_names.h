#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin {

// Fragments of installer and configuration program names; each one found in
// a file name lowers its score.
inline constexpr std::array<std::string_view, 6> SETUP_NAMES = {
    "setup", "unins", "config", "uninst", "install", "uninstall",
};

// Stems of programs that never start a game themselves: DOS extenders,
// archivers, sound, mouse and graphics drivers and their set-up programs,
// readers and order forms, and the command shell.
inline constexpr auto HELPER_NAMES = std::to_array<std::string_view>({
    "dos4gw",  "dos4g",    "dos32a",   "pmodew",   "cwsdpmi",  "dos16m",   "rtm",      "32rtm",    "pkzip",
    "pkunzip", "pkunzjr",  "pklite",   "unzip",    "lha",      "lharc",    "arj",      "unarj",    "lzexe",
    "setsnd",  "setsound", "sndsetup", "soundset", "setblast", "midpak",   "digpak",   "sblaster", "sbconfig",
    "ultramid", "mouse",   "univbe",   "univesa",  "vesa",     "vgaset",   "setvga",   "readme",   "read",
    "view",    "t17view",  "order",    "register", "catalog",  "help",     "command",  "intro",
});

// True when the stem names a helper program, also with a version number at
// its end ("pkunzip2"), or a slow-down tool, trainer or crack.
bool is_helper_stem(std::string stem);

// What a program's name says it is, in the words the user reads beside it.
enum class ProgramKind {
    Game,        // nothing in its name says otherwise
    SetUp,       // an installer or configuration program
    SoundSetUp,  // a sound card's set-up or driver
    Extender,    // a DOS extender that runs the game's program
    Helper,      // an archiver, a driver, a reader, an order form...
};
ProgramKind program_kind(const std::filesystem::path& program);

// "a set-up program", "a sound set-up program"...; empty for a game.
std::string_view program_kind_text(ProgramKind kind);

}  // namespace tavrin
