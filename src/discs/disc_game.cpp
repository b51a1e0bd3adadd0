/*
 * Turns a game folder into a library entry for a game that runs from disc, floppy or hard-disk
 * images. find_disc_game gathers the media, builds the entry with make_cd_entry and then settles
 * which program to run: the configuration's, else the database's, matched against the programs
 * installed in the folder. When neither names one, the images are scanned and the programs come
 * back as choices. A folder with neither discs nor floppies goes to hard_disk_game, which tries
 * hard-disk images in turn. multi_disc_message works later, from the lists stored in a finished
 * entry.
 */
#include "discs/disc_game.h"

#include <algorithm>

#include "common/fs_paths.h"
#include "common/text.h"
#include "discs/cd_source.h"
#include "discs/floppy_image.h"
#include "discs/hard_disk_image.h"
#include "detection/conf_discs.h"
#include "detection/exe_detection.h"
#include "detection/game_conf_files.h"
#include "importing/import_entry.h"
#include "importing/install.h"
#include "discs/iso_scan.h"
#include "metadata/exodos.h"

namespace tavrin {

namespace fs = std::filesystem;

std::string folder_name(const fs::path& folder) {
    const fs::path name = folder.filename();
    // filename() is empty for a path that ends in a separator: "/games/QUEST/" falls back to its
    // parent path "/games/QUEST" and gives "QUEST".
    return name.empty() ? folder.parent_path().filename().string() : name.string();
}

Json make_cd_entry(const fs::path& folder, const std::string& stem, const std::optional<Json>& record,
                   const std::vector<std::string>& cd_isos, const std::string& date_added) {
    // A record that is present but empty counts as no record, so exodos_exe is not asked about it.
    const bool has_record = record && !record->empty();
    Json entry = make_import_entry({stem, stem, folder.string(), date_added}, record);
    // Set after make_import_entry, so these values replace whatever it may have put under the same
    // keys.
    entry["cd_isos"] = cd_isos;
    entry["cd_mount"] = true;
    entry["cd_exe"] = has_record ? exodos_exe(*record) : "";
    return entry;
}

std::vector<std::string> installed_programs(const fs::path& folder, const std::string& stem) {
    std::vector<std::string> programs;
    for (const fs::path& exe : detect_exe(folder, stem).candidates) {
        // Candidates that on_drive_c gives no path for are left out; the rest keep their order.
        if (std::string dos = on_drive_c(exe, folder); !dos.empty()) {
            programs.push_back(std::move(dos));
        }
    }
    return programs;
}

std::vector<std::string> disc_game_choices(const std::vector<std::string>& installed,
                                           const std::vector<std::string>& disc) {
    // With nothing installed there is one drive to choose from, so the disc's programs stay
    // unmarked. Otherwise {"C:\GAME.EXE"} and {"SETUP.EXE"} become {"C:\GAME.EXE",
    // "D:\SETUP.EXE"}.
    if (installed.empty()) {
        return disc;
    }
    std::vector<std::string> choices = installed;
    for (const std::string& program : disc) {
        choices.push_back(disc_program_on("D:", program));
    }
    return choices;
}

std::vector<std::string> media_game_choices(const std::vector<std::string>& installed,
                                            const std::vector<std::string>& cd_isos,
                                            const std::vector<std::string>& floppies) {
    // The emptiness test must come before front(), which is undefined on an empty vector. Later
    // discs are not scanned.
    std::vector<std::string> choices =
        disc_game_choices(installed, cd_isos.empty() ? std::vector<std::string>{} : scan_iso_for_exes(cd_isos.front()));
    if (!floppies.empty()) {
        const std::vector<std::string> on_floppy = scan_floppy_for_exes(floppies.front());
        choices.insert(choices.end(), on_floppy.begin(), on_floppy.end());
    }
    return choices;
}

std::string disc_program_on(const std::string& drive, const std::string& program) {
    // A leading slash of either kind is kept as the separator: "GO.BAT" on "D:" gives "D:\GO.BAT",
    // and "\GAME\GO.BAT" gives "D:\GAME\GO.BAT".
    return program.starts_with('\\') || program.starts_with('/') ? drive + program : drive + "\\" + program;
}

std::string record_program(const std::string& record_exe, const std::vector<std::string>& installed) {
    // Compared as DOS compares names: any case, either slash, no leading one.
    const auto dos_form = [](std::string text) {
        std::replace(text.begin(), text.end(), '/', '\\');
        // For a text of nothing but slashes the search gives npos and everything is erased, so
        // such a record ends at the empty test below and is returned as written.
        text.erase(0, text.find_first_not_of('\\'));
        return ascii_upper(std::move(text));
    };
    const std::string wanted = dos_form(record_exe);
    if (wanted.empty()) {
        return record_exe;
    }
    // A name without a folder matches in whatever folder it is installed: "go.bat" finds
    // "C:\GAME\GO.BAT". "OTHER\GO.BAT" does not, since a name with a folder must match the whole
    // path. The first match wins, so the order of `installed` matters.
    const bool bare_name = wanted.find('\\') == std::string::npos;
    for (const std::string& program : installed) {
        // Each program must begin with its drive; substr throws on a text shorter than two
        // characters.
        const std::string path = dos_form(program.substr(2));  // without "C:"
        const std::string name = path.substr(path.rfind('\\') + 1);
        if (path == wanted || (bare_name && name == wanted)) {
            return program;
        }
    }
    return record_exe;
}

namespace {

// The hard-disk image a game's own configuration mounts as C:, and the
// program it runs from there ("C:\GAME\GAME.BAT"; empty when it runs none).
std::optional<std::pair<std::string, std::string>> conf_hard_disk(const fs::path& folder) {
    const std::optional<FoundGameConf> found = find_game_conf(folder);
    if (!found) {
        return std::nullopt;
    }
    std::optional<std::pair<std::string, std::string>> mounted;
    for (const ConfMount& mount : found->conf.mounts) {
        if (mount.image && mount.drive == 'C' && mount.paths.size() == 1) {
            if (const std::optional<fs::path> image = resolve_conf_host_path(folder, found->file, mount.paths[0]);
                image && read_hard_disk(*image)) {
                // The loop goes on after a match and emplace replaces the value, so the last
                // usable C: mount wins.
                mounted.emplace(image->string(), std::string());
            }
        }
    }
    if (!mounted) {
        return std::nullopt;
    }
    // Searched from the end, so the last program run from C: is taken, past later runs from other
    // drives.
    for (auto run = found->conf.runs.rbegin(); run != found->conf.runs.rend(); ++run) {
        if (run->drive == 'C') {
            // A program that starts with a backslash is counted from the root and its folder is
            // ignored. Folder "GAME" with "GO.BAT" gives "C:\GAME\GO.BAT"; with "\GO.BAT" it gives
            // "C:\GO.BAT".
            const bool from_root = run->program.starts_with('\\');
            mounted->second = "C:" + (from_root || run->folder.empty() ? "" : "\\" + run->folder) +
                              (from_root ? "" : "\\") + run->program;
            break;
        }
    }
    return mounted;
}

}  // namespace

std::optional<DiscGameFound> hard_disk_game(const fs::path& folder, const std::string& stem,
                                            const std::optional<Json>& record, const std::string& date_added) {
    // The image the game's configuration mounts, with its program, comes first.
    const std::optional<std::pair<std::string, std::string>> conf = conf_hard_disk(folder);
    std::vector<std::string> images = detect_hard_disks(folder);
    if (conf) {
        // The search may list the same image again; that second place is reached only when the
        // image had no programs the first time.
        images.insert(images.begin(), conf->first);
    }
    for (const std::string& image : images) {
        const std::optional<HardDisk> disk = read_hard_disk(image);
        HardDiskPrograms programs = hard_disk_programs(image, *disk, stem);
        if (programs.ranked.empty()) {
            continue;
        }
        DiscGameFound found{make_cd_entry(folder, stem, record, {}, date_added), {}};
        found.entry["hdd_image"] = image;
        // The configuration's program is a path inside its own image, so it must not be used when
        // the loop has moved on to another one.
        const bool named = conf && conf->first == image && !conf->second.empty();
        // Replaces the program make_cd_entry took from the database record, even with an empty
        // text, which then leads to the choices.
        found.entry["cd_exe"] = named ? conf->second : programs.best.value_or("");
        if (entry_string(found.entry, "cd_exe").empty()) {
            found.choices = std::move(programs.ranked);
        }
        return found;
    }
    return std::nullopt;
}

std::optional<DiscGameFound> find_disc_game(const fs::path& folder, const std::string& stem,
                                            const std::optional<Json>& record, const std::string& date_added) {
    const std::optional<ConfDiscs> conf = conf_discs(folder);
    // Discs from the configuration replace the folder search; the two lists are not merged.
    // Floppies are searched for in either case.
    const std::vector<std::string> cd_isos = conf ? conf->discs : detect_cd_source(folder);
    const std::vector<std::string> floppies = detect_floppies(folder);
    if (cd_isos.empty() && floppies.empty()) {
        return hard_disk_game(folder, stem, record, date_added);
    }
    DiscGameFound found{make_cd_entry(folder, stem, record, cd_isos, date_added), {}};
    if (!floppies.empty()) {
        found.entry["floppies"] = floppies;
        // The first floppy alone decides this. Returning here skips the configuration's settings,
        // the choices and the installer search.
        if (floppy_kind(floppies.front()) == FloppyKind::Booter) {
            // Nothing to choose: the disk starts itself.
            found.entry["floppy_boot"] = true;
            return found;
        }
    }
    // The database knows the game better than the configuration it came with.
    if (conf && !is_known_record(record)) {
        take_game_conf_settings(found.entry, conf->conf);
    }
    if (conf) {
        // Unlike the settings above, these are taken even when the database knows the game.
        take_game_conf_dosbox_settings(found.entry, conf->conf);
    }
    const std::vector<std::string> installed = installed_programs(folder, stem);
    // The game's own word first, then the database's.
    std::string named =
        conf && !conf->program.empty() ? conf->program : record_program(entry_string(found.entry, "cd_exe"), installed);
    // A floppy game's program, as the database names it, is on A:.
    const bool names_a_drive = named.size() >= 2 && named[1] == ':';
    // With a disc present the name stays as it is. For floppies alone "GAME.EXE" becomes
    // "A:\GAME.EXE", while "C:\GAME.EXE", found among the installed programs, keeps its drive.
    if (cd_isos.empty() && !named.empty() && !names_a_drive) {
        named = disc_program_on("A:", named);
    }
    found.entry["cd_exe"] = named;
    // The arguments belong to the configuration's program, so they are not stored when the name
    // came from the database.
    if (conf && !conf->program.empty() && !conf->args.empty()) {
        found.entry["exe_args"] = conf->args;
    }
    // Scanning opens the images, so it is left until no program is known.
    if (named.empty()) {
        found.choices = media_game_choices(installed, cd_isos, floppies);
    }
    // Done last because find_installer is handed the entry, which by now holds its media and
    // program.
    if (installed.empty()) {
        found.installer = find_installer(found.entry);
    }
    return found;
}

namespace {

// One part of the multi-disc message: the images of one drive, one a line.
std::string media_lines(const std::vector<std::string>& images, const std::string& label) {
    std::string text;
    for (size_t i = 0; i < images.size(); ++i) {
        // Numbers start at 1, so the first image is "Disc 1". The line break comes first because
        // the list follows directly on "discs:".
        text += "\n  " + label + " " + std::to_string(i + 1) + ": " + fs::path(images[i]).filename().string();
    }
    return text;
}

}  // namespace

std::optional<std::string> multi_disc_message(const Json& entry) {
    const std::vector<std::string> isos = entry_string_list(entry, "cd_isos");
    const std::vector<std::string> floppies = entry_string_list(entry, "floppies");
    std::vector<std::string> parts;
    // Discs and floppies are counted apart: one disc with one floppy gives no message, while two
    // of each give both parts with an empty line between them.
    if (isos.size() >= 2) {
        parts.push_back(entry_name(entry) + " has " + std::to_string(isos.size()) +
                        " discs:" + media_lines(isos, "Disc") +
                        "\n\nDisc 1 will be mounted as D: on launch.\nPress Ctrl+F4 in DOSBox to swap discs.");
    }
    if (floppies.size() >= 2) {
        parts.push_back(entry_name(entry) + " has " + std::to_string(floppies.size()) +
                        " floppy disks:" + media_lines(floppies, "Disk") +
                        "\n\nDisk 1 will be in drive A: on launch.\nPress Ctrl+F4 in DOSBox to swap disks "
                        "(DOSBox 0.74 puts disk 2 in drive B: instead).");
    }
    if (parts.empty()) {
        return std::nullopt;
    }
    std::string text = parts.front();
    for (size_t i = 1; i < parts.size(); ++i) {
        text += "\n\n" + parts[i];
    }
    return text;
}

}  // namespace tavrin
