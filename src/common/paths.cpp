/*
 * Forms the program's locations from two root folders and finds those roots for the running
 * executable. paths_for_executable gets the program's folder from the link, settles the assets'
 * folder, then picks the data folder and hands both to make_paths. Only make_base_dir changes the
 * disk; the other functions just compute paths or look things up. Nothing is cached, so each call
 * sees the environment and file system as they are then.
 */
#include "common/paths.h"

#include <pwd.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace tavrin {

namespace fs = std::filesystem;

// Joins paths only, without checking that anything exists.
Paths make_paths(const fs::path& base_dir, const fs::path& asset_dir) {
    Paths p;
    p.BASE_DIR = base_dir;
    p.ASSET_DIR = asset_dir;
    p.GAMES_DIR = base_dir / "games";
    p.CONTROLLER_MAPS_DIR = base_dir / "controller_maps";
    p.LIBRARY_FILE = base_dir / "library.json";
    // Built from LIBRARY_FILE, as is PREFERENCES_FILE, so that field must be set before these two
    // lines; TOOLS_DIR likewise comes before the tools inside it.
    p.RUNS_DIR = p.LIBRARY_FILE.parent_path() / "runs";
    p.PREFERENCES_FILE = p.LIBRARY_FILE.parent_path() / "preferences.json";
    p.TOOLS_DIR = base_dir / "tools";
    p.LOGO_FILE = asset_dir / "logo.png";
    p.ICON_FILE = asset_dir / "icon.ico";
    p.EXODOS_FILE = asset_dir / "master_games.json";
    p.USER_EXODOS_FILE = base_dir / "master_games.json";
    p.DOSBOX_CONF = asset_dir / "dosbox.conf";
    p.DOSBOX_LINUX_PATH =
        base_dir / "dosbox-staging-linux-x86_64-v0.82.2" / "dosbox-staging-linux-x86_64-0.82.2-5e2ba" / "dosbox";
    p.DOSBOX_WIN_PATH = "/nonexistent";
    p.BUNDLED_MAPPERS_DIR = base_dir / "dosbox" / "resources" / "mapperfiles";
    p.TOOLS_7ZA = p.TOOLS_DIR / "7za";
    p.TOOLS_UNRAR = p.TOOLS_DIR / "rarlinux-x64-722" / "rar" / "unrar";
    p.LOCK_FILE = base_dir / "tavrin.lock";
    p.CAPTURES_DIR = base_dir / "captures";
    p.WINDOW_FILE = base_dir / "window.json";
    return p;
}

// The list is kept by hand: a location added to Paths is visited only once it has a line here too.
void for_each_location(const Paths& p, const std::function<void(const char*, const fs::path&)>& visit) {
    visit("BASE_DIR", p.BASE_DIR);
    visit("ASSET_DIR", p.ASSET_DIR);
    visit("GAMES_DIR", p.GAMES_DIR);
    visit("CONTROLLER_MAPS_DIR", p.CONTROLLER_MAPS_DIR);
    visit("LIBRARY_FILE", p.LIBRARY_FILE);
    visit("RUNS_DIR", p.RUNS_DIR);
    visit("PREFERENCES_FILE", p.PREFERENCES_FILE);
    visit("TOOLS_DIR", p.TOOLS_DIR);
    visit("LOGO_FILE", p.LOGO_FILE);
    visit("ICON_FILE", p.ICON_FILE);
    visit("EXODOS_FILE", p.EXODOS_FILE);
    visit("USER_EXODOS_FILE", p.USER_EXODOS_FILE);
    visit("DOSBOX_CONF", p.DOSBOX_CONF);
    visit("DOSBOX_LINUX_PATH", p.DOSBOX_LINUX_PATH);
    visit("DOSBOX_WIN_PATH", p.DOSBOX_WIN_PATH);
    visit("BUNDLED_MAPPERS_DIR", p.BUNDLED_MAPPERS_DIR);
    visit("TOOLS_7ZA", p.TOOLS_7ZA);
    visit("TOOLS_UNRAR", p.TOOLS_UNRAR);
    visit("LOCK_FILE", p.LOCK_FILE);
    visit("CAPTURES_DIR", p.CAPTURES_DIR);
    visit("WINDOW_FILE", p.WINDOW_FILE);
}

std::optional<fs::path> user_data_dir(const char* xdg_data_home, const char* home) {
    // An empty variable makes an empty path, which is not absolute, so it counts as unset.
    // Normalising works on the text alone and follows no links.
    if (xdg_data_home != nullptr && fs::path(xdg_data_home).is_absolute()) {
        return (fs::path(xdg_data_home) / "tavrin").lexically_normal();
    }
    if (home != nullptr && fs::path(home).is_absolute()) {
        return (fs::path(home) / ".local" / "share" / "tavrin").lexically_normal();
    }
    return std::nullopt;
}

std::optional<fs::path> current_user_data_dir() {
    const char* home = std::getenv("HOME");
    // Declared outside the block because pw_dir points into this buffer, and home is still read
    // after the block ends.
    std::vector<char> account_buffer;  // holds the account's home folder while it is used
    if (home == nullptr || !fs::path(home).is_absolute()) {
        account_buffer.resize(16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user id without an account entry returns 0 with found left null, so both are tested.
        // When the lookup fails, home keeps its unusable value and user_data_dir refuses it.
        if (::getpwuid_r(::getuid(), &entry, account_buffer.data(), account_buffer.size(), &found) == 0 &&
            found != nullptr) {
            home = found->pw_dir;
        }
    }
    return user_data_dir(std::getenv("XDG_DATA_HOME"), home);
}

std::optional<fs::path> executable_dir(const fs::path& self_link) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink(self_link, ec);
    if (ec || !exe.is_absolute()) {
        return std::nullopt;
    }
    // Linux adds " (deleted)" to the link's text once the executable is removed or replaced;
    // taking the parent drops that along with the file name.
    return exe.parent_path();
}

ProgramPaths paths_for_executable(const BuildLayout& layout, const fs::path& self_link) {
    const std::optional<fs::path> program_dir = executable_dir(self_link);
    if (!program_dir) {
        return {std::nullopt, NO_PROGRAM_FOLDER_MESSAGE};
    }
    // A program in /usr/bin with the package folder ../share/tavrin gets /usr/share/tavrin. An
    // absolute package folder would replace the program's folder altogether, as joining paths
    // does.
    const fs::path asset = layout.package_data_dir.empty()
                               ? *program_dir
                               : (*program_dir / layout.package_data_dir).lexically_normal();
    if (layout.data == DataFolder::BesideProgram) {
        return {make_paths(*program_dir, asset), {}};
    }
    const std::optional<fs::path> user_dir = current_user_data_dir();
    if (!user_dir) {
        return {std::nullopt, NO_DATA_FOLDER_MESSAGE};
    }
    return {make_paths(*user_dir, asset), {}};
}

std::optional<std::string> make_base_dir(const Paths& paths) {
    // Each missing folder from the outermost in, private to the user as the
    // per-user folders of the desktop are.
    std::vector<fs::path> missing;
    std::error_code ec;
    // Climbs from the data folder to the nearest folder that exists, collecting the missing ones
    // innermost first; the next loop therefore runs backwards, since a folder needs its parent.
    for (fs::path dir = paths.BASE_DIR; !dir.empty() && !fs::exists(dir, ec); dir = dir.parent_path()) {
        missing.push_back(dir);
        // The root is its own parent, so without this the climb would never end.
        if (dir == dir.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // A false result without an error means the folder is already there, perhaps made by
        // another start in the meantime, and is no failure.
        if (!fs::create_directory(*it, ec) && ec) {
            return "Tavrin cannot make the folder for your library and games, " + paths.BASE_DIR.string() + " (" +
                   ec.message() + "). Tavrin stops.";
        }
        // Sets mode 0700 exactly, whatever the umask left. Folders found by the climb keep their
        // permissions.
        fs::permissions(*it, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // Catches an ordinary file under this name: it exists, so nothing was collected above. A link
    // to a folder passes.
    if (!fs::is_directory(paths.BASE_DIR, ec)) {
        return "Tavrin cannot keep your library and games in " + paths.BASE_DIR.string() +
               ": it is not a folder. Tavrin stops.";
    }
    return std::nullopt;
}

fs::path games_database(const Paths& paths) {
    std::error_code ec;
    // Links are followed, and a failed check counts as no user file, which gives the shipped one.
    return fs::is_regular_file(paths.USER_EXODOS_FILE, ec) ? paths.USER_EXODOS_FILE : paths.EXODOS_FILE;
}

fs::path window_socket_path(const Paths& paths, const char* xdg_runtime_dir) {
    // FNV-1a of the resolved folder keeps the name short.
    std::error_code ec;
    // Resolves links in the part that exists and also accepts a folder not made yet. If that
    // fails, the path is hashed as given.
    fs::path dir = fs::weakly_canonical(paths.BASE_DIR, ec);
    if (ec) {
        dir = paths.BASE_DIR;
    }
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : dir.native()) {
        // The product wraps at 64 bits by design. Without the cast, a negative char would be
        // sign-extended and flip the upper bits as well. Each start must compute the same value,
        // or it would look for the window at another socket.
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    // "library-", 16 hex digits and the closing null take 25 bytes.
    char name[64];
    std::snprintf(name, sizeof name, "library-%016llx", static_cast<unsigned long long>(hash));
    // The folder build's data folder is the program's folder, which may be
    // open to others: the socket gets a folder of its own there.
    const fs::path socket = xdg_runtime_dir != nullptr && fs::path(xdg_runtime_dir).is_absolute()
                                ? (fs::path(xdg_runtime_dir) / "tavrin" / name).lexically_normal()
                                : paths.BASE_DIR / "sockets" / name;
    // Strictly less, to leave a byte for the closing null: with Linux's 108-byte field, 107
    // characters still fit.
    if (socket.native().size() < sizeof(sockaddr_un::sun_path)) {
        return socket;
    }
    // A deep home folder: the address holds about a hundred bytes.
    return fs::path("/tmp") / ("tavrin-" + std::to_string(::getuid())) / name;
}

fs::path window_socket_path(const Paths& paths) { return window_socket_path(paths, std::getenv("XDG_RUNTIME_DIR")); }

}  // namespace tavrin
