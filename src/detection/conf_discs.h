#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "detection/game_conf.h"

namespace tavrin {

// A file of the game folder as DOS names it with the folder as C:
// ("C:\WC3\WC3.EXE"); empty when it lies elsewhere.
std::string on_drive_c(const std::filesystem::path& file, const std::filesystem::path& folder);

// What a game's own DOSBox configuration says of its discs, when its
// [autoexec] mounts images as a drive: those images, in its order, and the
// program it runs (on C: as "C:\GAME\GO.EXE" from the game folder, on the
// images' drive as "D:\GAME\GAME.EXE"; empty when it runs none it names),
// with the arguments it gives it. Every import reads a game's discs here.
struct ConfDiscs {
    std::vector<std::string> discs;
    std::string program;
    std::string args;
    GameConf conf;  // its settings too
};
std::optional<ConfDiscs> conf_discs(const std::filesystem::path& folder);

// True when the configuration runs the game from its discs ("D:\...").
bool runs_from_disc(const ConfDiscs& discs);

}  // namespace tavrin
