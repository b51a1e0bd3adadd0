#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detection/game_conf_files.h"
#include "detection/program_names.h"

namespace tavrin {

// Whole file names of front ends that usually start a set-up menu rather
// than the game.
inline constexpr std::array<std::string_view, 5> LAUNCHER_NAMES = {
    "play.exe", "setup.exe", "start.exe", "launch.exe", "install.exe",
};

// Fragments of folder names that hold a bundled emulator rather than the game.
inline constexpr std::array<std::string_view, 4> DOSBOX_WRAPPER_NAMES = {
    "boxer",
    "dosbox",
    "scummvm",
    "dosbox-staging",
};

// Whole file names of batch files that start the game from a sub-folder.
inline constexpr std::array<std::string_view, 6> GOOD_BAT_NAMES = {
    "run.bat", "game.bat", "play.bat", "start.bat", "launch.bat", "command.bat",
};

// Fragments of folder names that hold sound drivers and installers.
inline constexpr std::array<std::string_view, 6> UTILITY_PATH_NAMES = {
    "ultrasnd", "ultrasnds", "midi", "sound", "audio", "install",
};

// How likely `exe`, a file inside the game folder `root`, starts the game
// whose key is `stem` (any case). Higher is more likely; negative is normal.
int score_exe(const std::filesystem::path& exe, const std::filesystem::path& root, std::string_view stem);

struct ScoredExe {
    std::filesystem::path path;  // canonical
    int score = 0;               // by the name and place rules alone
    int evidence_score = 0;      // what the folder says besides, weighed when the score leaves a tie
    std::vector<std::string> evidence;  // short texts saying what changed `evidence_score`
    bool started_by_other = false;      // another program of the game starts it (names it, runs it)
    bool starts_others = false;         // a loader: it starts larger programs of the game, and none starts it
};

struct ScoredDetection {
    std::vector<ScoredExe> ranked;  // most likely first
    std::optional<std::filesystem::path> best;
    std::string best_args;  // what the game's configuration types after the best program
    // Why the first is the best ("the game's DOSBox configuration", "clear
    // score", a piece of evidence), or why nothing is ("no clear winner").
    std::string reason;
    std::optional<FoundGameConf> game_conf;  // the DOSBox configuration the game brings
};

struct ExeDetection {
    std::vector<std::filesystem::path> candidates;  // canonical, most likely first
    std::optional<std::filesystem::path> best;      // only when the winner is clear
    std::string best_args;                          // the arguments the game's own word gives the best
    std::vector<std::string> reasons;               // beside each candidate: why it ranks there
    std::optional<FoundGameConf> game_conf;         // the DOSBox configuration the game brings
};

// Every DOS program (.exe, .com, .bat in any case) below `game_dir`, ranked
// for the game key `stem`, with the best one when the game's own DOSBox
// configuration names it, when its score leads clearly, or when strong
// evidence of the folder breaks a tie. Nothing outside the game folder is
// ever a candidate, even when a link inside leads there.
ExeDetection detect_exe(const std::filesystem::path& game_dir, std::string_view stem);

// The same detection with each candidate's score and evidence, for showing
// why it ranks where it does.
ScoredDetection detect_exe_scored(const std::filesystem::path& game_dir, std::string_view stem);

}  // namespace tavrin
