#pragma once

#include <string>

#include "library/entry.h"

namespace tavrin {

// What the main window's details area says of a game, one text a line.
struct GameDetails {
    std::string title;
    std::string program;  // as DOS starts it: C:\GAME\GO.EXE, or the disc's program on D:
    std::string folder;
    std::string source;  // the archive it came from, or the folder it was added as
    std::string added;
    std::string played;    // when last, and for how long in all
    std::string settings;  // the emulator settings in use
};

GameDetails game_details(const Json& entry);

// Seconds of play as a person says them: "45 s", "12 min", "3 h 05 min".
std::string played_time_text(long long seconds);

}  // namespace tavrin
