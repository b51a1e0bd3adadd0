#pragma once

#include <filesystem>
#include <optional>

namespace tavrin {

// Every location the program reads or writes, formed once at start from the
// program's folder and the folder of its read-only assets.
struct Paths {
    std::filesystem::path BASE_DIR;
    std::filesystem::path ASSET_DIR;

    std::filesystem::path GAMES_DIR;
    std::filesystem::path CONTROLLER_MAPS_DIR;
    std::filesystem::path LIBRARY_FILE;
    // Files of the emulator runs under way, beside the library.
    std::filesystem::path RUNS_DIR;
    std::filesystem::path TOOLS_DIR;
    std::filesystem::path LOGO_FILE;
    std::filesystem::path ICON_FILE;
    std::filesystem::path EXODOS_FILE;
    std::filesystem::path DOSBOX_CONF;
    std::filesystem::path DOSBOX_LINUX_PATH;
    std::filesystem::path DOSBOX_WIN_PATH;
    std::filesystem::path BUNDLED_MAPPERS_DIR;
    std::filesystem::path TOOLS_7ZA;
    std::filesystem::path TOOLS_UNRAR;
};

// Names looked up on PATH for the emulator, in this order.
inline constexpr const char* DOSBOX_BINS[] = {"dosbox-staging", "dosbox"};

// Derives every location from the two root folders (both absolute).
Paths make_paths(const std::filesystem::path& base_dir, const std::filesystem::path& asset_dir);

// The link through which the system names the running executable.
inline constexpr const char* SELF_EXE_LINK = "/proc/self/exe";

// Shown when the program cannot tell where it is: every location depends on
// its folder, and the working folder is no stand-in for it.
inline constexpr const char* NO_PROGRAM_FOLDER_MESSAGE =
    "Tavrin cannot tell which folder it runs from, so it cannot find its library, its games or its own files. "
    "Tavrin stops.";

// The folder holding the running executable, as the link names it; nothing
// when the link cannot be read.
std::optional<std::filesystem::path> executable_dir(const std::filesystem::path& self_link = SELF_EXE_LINK);

// Every location for the running executable: its folder, and the asset
// folder the build was configured with (the same folder unless the program
// is packaged with a data folder of its own). Nothing when the executable's
// folder is unknown.
std::optional<Paths> paths_for_executable(const std::filesystem::path& self_link = SELF_EXE_LINK);

}  // namespace tavrin
