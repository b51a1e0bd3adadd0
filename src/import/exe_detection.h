#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace tavrin {

// Fragments of installer and configuration program names; each one found in
// a file name lowers its score.
inline constexpr std::array<std::string_view, 6> SETUP_NAMES = {
    "setup", "unins", "config", "uninst", "install", "uninstall",
};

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
    int score = 0;
};

struct ScoredDetection {
    std::vector<ScoredExe> ranked;  // highest score first
    std::optional<std::filesystem::path> best;
};

struct ExeDetection {
    std::vector<std::filesystem::path> candidates;  // canonical, highest score first
    std::optional<std::filesystem::path> best;      // only when the winner is clear
};

// Every .exe / .EXE / .bat / .BAT file below `game_dir`, ranked for the game
// key `stem`, with the best one when its lead is large enough. Nothing outside
// the game folder is ever a candidate, even when a link inside leads there.
ExeDetection detect_exe(const std::filesystem::path& game_dir, std::string_view stem);

// The same detection with each candidate's score, for showing why it ranks
// where it does.
ScoredDetection detect_exe_scored(const std::filesystem::path& game_dir, std::string_view stem);

}  // namespace tavrin
