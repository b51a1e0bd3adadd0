/*
 * Turns a game folder's DOSBox conf into the disc images to mount and the program to start. The
 * last disc mount is picked first, because its drive letter then decides whether a run command is
 * on the disc (D:) or in the game folder (C:). Without a conf, a disc mount or an image that
 * resolves, the result is nothing; without a program, the discs are still returned.
 */
#include "detection/conf_discs.h"

#include "common/fs_paths.h"
#include "detection/game_conf_files.h"

namespace tavrin {

namespace fs = std::filesystem;

std::string on_drive_c(const fs::path& file, const fs::path& folder) {
    const fs::path relative = relative_inside(file, folder);
    // An empty relative path gives an empty string, which conf_discs takes as no program.
    if (relative.empty()) {
        return {};
    }
    std::string dos = "C:";
    for (const fs::path& part : relative) {
        dos += '\\' + part.string();
    }
    return dos;
}

std::optional<ConfDiscs> conf_discs(const fs::path& folder) {
    const std::optional<FoundGameConf> found = find_game_conf(folder);
    if (!found) {
        return std::nullopt;
    }
    // The last images mounted are the ones the game runs with. An image
    // mounted as C: is the game's hard disk, not a disc.
    const ConfMount* images = nullptr;
    for (const ConfMount& mount : found->conf.mounts) {
        if (mount.image && mount.drive != 'C' && (mount.type.empty() || mount.type == "iso" || mount.type == "cdrom")) {
            images = &mount;
        }
    }
    if (images == nullptr) {
        return std::nullopt;
    }
    // The conf is copied, not moved: `images` still points into `found`, and the loops below read
    // it.
    ConfDiscs game{{}, {}, {}, found->conf};
    for (const std::string& written : images->paths) {
        if (const std::optional<fs::path> disc = resolve_conf_host_path(folder, found->file, written)) {
            game.discs.push_back(disc->string());
        }
    }
    if (game.discs.empty()) {
        return std::nullopt;
    }
    // Runs are tried from the last backwards until one gives a program.
    for (auto written = found->conf.runs.rbegin(); written != found->conf.runs.rend() && game.program.empty();
         ++written) {
        const ConfRun run = through_extender(*written);
        game.args = run.args;
        if (run.drive == images->drive) {
            // The images are mounted as D: whatever drive the file gave them.
            const bool from_root = run.program.starts_with('\\');
            // Folder "BIN" and program "PLAY.EXE" give "D:\BIN\PLAY.EXE"; program "\PLAY.EXE"
            // ignores the folder and gives "D:\PLAY.EXE".
            game.program = "D:" + (from_root || run.folder.empty() ? "" : "\\" + run.folder) +
                           (from_root ? "" : "\\") + run.program;
        } else if (const std::optional<fs::path> program = resolve_conf_run(folder, *found, run)) {
            game.program = on_drive_c(*program, folder);
        }
    }
    // The arguments left here belong to a run that gave no program.
    if (game.program.empty()) {
        game.args.clear();
    }
    return game;
}

bool runs_from_disc(const ConfDiscs& discs) { return discs.program.starts_with("D:"); }

}  // namespace tavrin
