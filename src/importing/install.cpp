/*
 * Finds the installer on a game's disc or floppy, makes a new folder to install into, and turns
 * the media's entry into one for the installed game. The functions keep no state between calls:
 * find_installer and make_install_folder supply the kind of values that installed_game stores in
 * the entry it returns. Each of the three returns nothing when it has no result.
 */
#include "importing/install.h"

#include <algorithm>
#include <system_error>

#include "common/fs_paths.h"
#include "common/text.h"
#include "detection/exe_detection.h"
#include "discs/disc_game.h"
#include "discs/fat_image.h"
#include "discs/iso_scan.h"
#include "importing/import_target.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// How telling an installer's stem is: 0 the most; nothing for another program.
std::optional<size_t> installer_rank(const std::string& stem) {
    // UNINSTAL holds "instal" too, so "unins" is shut out here; it is not in the list below either
    // and gets no rank.
    if (contains(stem, "instal") && !contains(stem, "unins")) {
        return 0;
    }
    // Places in the list are shifted by one, which leaves 0 to the "instal" stems: "hardset" gets
    // 1 and "setup" 4.
    const auto it = std::find(INSTALLER_STEMS.begin(), INSTALLER_STEMS.end(), stem);
    return it == INSTALLER_STEMS.end() ? std::nullopt : std::optional<size_t>(1 + (it - INSTALLER_STEMS.begin()));
}

}  // namespace

std::optional<std::string> find_installer(const Json& entry) {
    const std::vector<std::string> isos = entry_string_list(entry, "cd_isos");
    const std::vector<std::string> floppies = entry_string_list(entry, "floppies");
    std::optional<std::vector<std::string>> names;
    std::string drive;
    if (!isos.empty()) {
        names = iso_record_names(isos.front());
        drive = "D:";
    } else if (!floppies.empty()) {
        names = fat_file_names(floppies.front());
        drive = "A:";
    }
    if (!names) {
        return std::nullopt;
    }
    std::optional<std::pair<size_t, std::string>> best;
    for (const std::string& recorded : *names) {
        // A name on an ISO 9660 disc may end in a version, as in SETUP.EXE;1. Without a ';' find
        // gives npos and the whole name stays.
        const std::string name = ascii_upper(recorded.substr(0, recorded.find(';')));
        const size_t dot = name.rfind('.');
        if (name.find('\\') != std::string::npos || dot == std::string::npos) {
            continue;  // only the root's programs install the game
        }
        const std::string ext = name.substr(dot + 1);
        if (ext != "EXE" && ext != "COM" && ext != "BAT") {
            continue;
        }
        if (const std::optional<size_t> rank = installer_rank(ascii_lower(name.substr(0, dot)))) {
            // Pairs compare by rank, then by name, so the order of the records does not matter:
            // INSTALL.EXE (0) beats SETUP.EXE (4), and INSTALL.BAT beats INSTALL.EXE.
            const std::pair<size_t, std::string> found{*rank, name};
            if (!best || found < *best) {
                best = found;
            }
        }
    }
    return best ? std::optional<std::string>(drive + "\\" + best->second) : std::nullopt;
}

std::optional<fs::path> make_install_folder(const fs::path& games_dir, const std::string& id, const Library& library) {
    for (int n = 1; n < 1000; ++n) {
        const fs::path folder = games_dir / (n == 1 ? id : id + "-" + std::to_string(n));
        std::error_code ec;
        // A game keeps its folder's name even while that folder is missing from the disc.
        const bool kept = std::any_of(library.begin(), library.end(), [&](const Entry& e) {
            return normal_form(entry_string(*e, "extracted_path")) == normal_form(folder);
        });
        // symlink_status looks at a link itself, so a broken link also counts as occupied.
        if (kept || fs::exists(fs::symlink_status(folder, ec))) {
            continue;
        }
        // True only when the folder was made by this call; one that appeared since the check gives
        // nothing instead of being shared.
        if (fs::create_directories(folder, ec) && !ec) {
            return folder;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<InstalledGame> installed_game(const Json& media_entry, const fs::path& folder,
                                            const std::string& installer) {
    const std::vector<std::string> programs = installed_programs(folder, game_key(media_entry));
    if (programs.empty()) {
        return std::nullopt;
    }
    InstalledGame game{media_entry, programs, {}};
    Json& entry = game.entry;
    entry["extracted_path"] = folder.string();
    entry["cd_mount"] = true;
    entry["installer"] = installer;
    entry.erase("floppy_boot");
    // Detection ranks the programs; the first is sure when it names a best.
    const std::string best = detect_exe(folder, game_key(media_entry)).best ? programs.front() : std::string();
    // An empty cd_exe marks an entry that waits for a choice; only then are the choices filled.
    entry["cd_exe"] = best;
    if (best.empty()) {
        game.choices =
            media_game_choices(programs, entry_string_list(entry, "cd_isos"), entry_string_list(entry, "floppies"));
    }
    return game;
}

}  // namespace tavrin
