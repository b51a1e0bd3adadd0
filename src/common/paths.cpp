#include "common/paths.h"

#include <system_error>

namespace tavrin {

namespace fs = std::filesystem;

Paths make_paths(const fs::path& base_dir, const fs::path& asset_dir) {
    Paths p;
    p.BASE_DIR = base_dir;
    p.ASSET_DIR = asset_dir;
    p.GAMES_DIR = base_dir / "games";
    p.CONTROLLER_MAPS_DIR = base_dir / "controller_maps";
    p.LIBRARY_FILE = base_dir / "library.json";
    p.RUNS_DIR = p.LIBRARY_FILE.parent_path() / "runs";
    p.TOOLS_DIR = base_dir / "tools";
    p.LOGO_FILE = asset_dir / "logo.png";
    p.ICON_FILE = asset_dir / "icon.ico";
    p.EXODOS_FILE = asset_dir / "master_games.json";
    p.DOSBOX_CONF = asset_dir / "dosbox.conf";
    p.DOSBOX_LINUX_PATH =
        base_dir / "dosbox-staging-linux-x86_64-v0.82.2" / "dosbox-staging-linux-x86_64-0.82.2-5e2ba" / "dosbox";
    p.DOSBOX_WIN_PATH = "/nonexistent";
    p.BUNDLED_MAPPERS_DIR = base_dir / "dosbox" / "resources" / "mapperfiles";
    p.TOOLS_7ZA = p.TOOLS_DIR / "7za";
    p.TOOLS_UNRAR = p.TOOLS_DIR / "rarlinux-x64-722" / "rar" / "unrar";
    return p;
}

std::optional<fs::path> executable_dir(const fs::path& self_link) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink(self_link, ec);
    if (ec || !exe.is_absolute()) {
        return std::nullopt;
    }
    return exe.parent_path();
}

std::optional<Paths> paths_for_executable(const fs::path& self_link) {
    const std::optional<fs::path> base = executable_dir(self_link);
    if (!base) {
        return std::nullopt;
    }
    const fs::path data = TAVRIN_PACKAGE_DATA_DIR;
    const fs::path asset = data.empty() ? *base : (*base / data).lexically_normal();
    return make_paths(*base, asset);
}

}  // namespace tavrin
