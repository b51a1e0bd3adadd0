#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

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
    // The user's preferences for every game, beside the library.
    std::filesystem::path PREFERENCES_FILE;
    std::filesystem::path TOOLS_DIR;
    std::filesystem::path LOGO_FILE;
    std::filesystem::path ICON_FILE;
    // The games database shipped with the program (a sample)...
    std::filesystem::path EXODOS_FILE;
    // ...and the one the user put in their own folder, read first.
    std::filesystem::path USER_EXODOS_FILE;
    std::filesystem::path DOSBOX_CONF;
    std::filesystem::path DOSBOX_LINUX_PATH;
    std::filesystem::path DOSBOX_WIN_PATH;
    std::filesystem::path BUNDLED_MAPPERS_DIR;
    std::filesystem::path TOOLS_7ZA;
    std::filesystem::path TOOLS_UNRAR;
    // Held by the one window open on this library.
    std::filesystem::path LOCK_FILE;
    // DOSBox's screenshots of games kept in a folder of the user's (a game in
    // GAMES_DIR keeps them in its own folder), one folder per game id.
    std::filesystem::path CAPTURES_DIR;
    // Where the window stood, the list's order and what Add Zip's chooser
    // showed last.
    std::filesystem::path WINDOW_FILE;
};

// Names looked up on PATH for the emulator, in this order.
inline constexpr const char* DOSBOX_BINS[] = {"dosbox-staging", "dosbox"};

// Derives every location from the two root folders (both absolute).
Paths make_paths(const std::filesystem::path& base_dir, const std::filesystem::path& asset_dir);

// Calls `visit(name, location)` for every location, in the order above.
void for_each_location(const Paths& paths,
                       const std::function<void(const char* name, const std::filesystem::path& location)>& visit);

// Where a build keeps the user's files: beside the program (the portable
// folder build) or in the user's own data folder (a program installed on the
// system, whose folder is not the user's).
enum class DataFolder { BesideProgram, PerUser };

// How a program was built to find its files; each executable is built with
// its own.
struct BuildLayout {
    DataFolder data = DataFolder::BesideProgram;
    // The read-only assets' folder relative to the executable's folder;
    // empty when they sit beside it.
    std::filesystem::path package_data_dir;
};

// The per-user data folder: $XDG_DATA_HOME/tavrin, or
// $HOME/.local/share/tavrin when XDG_DATA_HOME is unset or not absolute;
// nothing when neither names an absolute folder.
std::optional<std::filesystem::path> user_data_dir(const char* xdg_data_home, const char* home);

// The same for the running user: from the environment, with the home folder
// of the user's account when HOME is unset or not absolute.
std::optional<std::filesystem::path> current_user_data_dir();

// The link through which the system names the running executable.
inline constexpr const char* SELF_EXE_LINK = "/proc/self/exe";

// Shown when the program cannot tell where it is: every location depends on
// its folder, and the working folder is no stand-in for it.
inline constexpr const char* NO_PROGRAM_FOLDER_MESSAGE =
    "Tavrin cannot tell which folder it runs from, so it cannot find its library, its games or its own files. "
    "Tavrin stops.";
// Shown when an installed program finds no home folder to keep the user's
// files in.
inline constexpr const char* NO_DATA_FOLDER_MESSAGE =
    "Tavrin cannot tell where to keep your library and games: neither XDG_DATA_HOME nor HOME names a folder. "
    "Tavrin stops.";

// The folder holding the running executable, as the link names it; nothing
// when the link cannot be read.
std::optional<std::filesystem::path> executable_dir(const std::filesystem::path& self_link = SELF_EXE_LINK);

// Every location of the running executable, or why they cannot be known.
struct ProgramPaths {
    std::optional<Paths> paths;
    std::string problem;  // the message to show when `paths` is empty
};

// Every location for the running executable built with `layout`: the user's
// files beside it or in the per-user data folder, the assets beside it or in
// the package's data folder.
ProgramPaths paths_for_executable(const BuildLayout& layout,
                                  const std::filesystem::path& self_link = SELF_EXE_LINK);

// Makes the folder of the user's files when it is missing (with its parents,
// private to the user); the message to show when that fails.
std::optional<std::string> make_base_dir(const Paths& paths);

// The games database in use: the user's own when that file exists, else the
// shipped one. Looked at anew at each call, so a database installed while the
// program runs counts at once.
std::filesystem::path games_database(const Paths& paths);

// The socket through which later starts hand their paths to the window open
// on a library, named after the library's folder (as the system resolves it,
// so every spelling of one library meets the same window), in a folder only
// the user may enter: $XDG_RUNTIME_DIR/tavrin when XDG_RUNTIME_DIR names an
// absolute folder, else "sockets" in the folder of the user's files. When
// that path does not fit in a socket's address, /tmp/tavrin-UID, where it
// always fits.
std::filesystem::path window_socket_path(const Paths& paths, const char* xdg_runtime_dir);

// That socket for the running user's environment.
std::filesystem::path window_socket_path(const Paths& paths);

}  // namespace tavrin
