/*
 * Builds display text from a library entry: game_details fills its fields through the helpers
 * here, which read the stored values and put a set phrase where some are empty. The code only
 * reads and formats, so the text tells what is stored, not what is on disk. A disc game's program
 * is split by disc_program_place, as in compose_launch_command, so both name the same drive and
 * folder.
 */
#include "launch/game_details.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "archives/extract.h"
#include "common/game_values.h"
#include "launch/launch_command.h"

namespace tavrin {

namespace {

std::string dos_path(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string program_place(const Json& entry) {
    if (is_disc_game(entry)) {
        const std::string cd_exe = entry_string(entry, "cd_exe");
        if (cd_exe.empty()) {
            return "Program: not chosen yet (on the disc)";
        }
        const DiscProgramPlace place = disc_program_place(cd_exe);
        // The folder comes without backslashes at its ends, so one is added only when there is a
        // folder: "GAME/GO.EXE" gives D:\GAME\GO.EXE, "GO.EXE" gives D:\GO.EXE.
        return "Program: " + place.drive + "\\" + (place.folder.empty() ? "" : place.folder + "\\") + place.file;
    }
    const std::string exe = entry_string(entry, "exe_path");
    return exe.empty() ? "Program: not chosen yet (chosen at the first launch)" : "Program: C:\\" + dos_path(exe);
}

// The program with the arguments it is started with.
std::string program_text(const Json& entry) {
    const std::string args = entry_string(entry, "exe_args");
    return args.empty() ? program_place(entry) : program_place(entry) + " " + args;
}

std::string source_text(const Json& entry) {
    const std::string archive_path = entry_string(entry, "archive_path");
    if (!archive_path.empty()) {
        return "From the archive " + archive_path;
    }
    const std::string archive_name = entry_string(entry, "archive_name");
    // A stored name that is_archive_name rejects falls through to the folder text.
    if (!archive_name.empty() && is_archive_name(archive_name)) {
        return "From the archive " + archive_name;
    }
    return "Added as a folder";
}

// "2024-03-09T20:15:30" as "2024-03-09 20:15".
std::string when_text(const std::string& iso) {
    // Sixteen characters are the date, the T and HH:MM; a shorter text is kept whole.
    std::string text = iso.substr(0, 16);
    std::replace(text.begin(), text.end(), 'T', ' ');
    return text;
}

}  // namespace

std::string played_time_text(long long seconds) {
    seconds = std::max(seconds, 0LL);
    char text[48];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "%lld s", seconds);
    } else if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%lld min", seconds / 60);
    } else {
        // Minutes are rounded down: 11100 s is 3 h with 300 s over, hence "3 h 05 min".
        std::snprintf(text, sizeof text, "%lld h %02lld min", seconds / 3600, seconds % 3600 / 60);
    }
    return text;
}

GameDetails game_details(const Json& entry) {
    GameDetails details;
    details.title = entry_name(entry);
    details.program = program_text(entry);
    details.folder = "Folder: " + entry_string(entry, "extracted_path");
    details.source = source_text(entry);
    const std::string added = entry_string(entry, "date_added");
    details.added = added.empty() ? std::string() : "Added " + added;
    const std::string last = entry_string(entry, "last_played");
    // The time played is looked up only when last_played is set.
    details.played = last.empty() ? "Never played"
                                  : "Last played " + when_text(last) + ", " +
                                        played_time_text(entry_int(entry, "time_played", 0)) + " in all";
    // The default is on, as in compose_run_conf, so that text and configuration agree.
    const auto on_off = [&](const char* field) { return entry_bool(entry, field, true) ? "on" : "off"; };
    details.settings = "Cycles " + entry_cycles(entry) + ", " + std::to_string(snap_memsize(entry_memsize(entry))) +
                       " MB, XMS " + on_off("xms") + ", EMS " + on_off("ems");
    return details;
}

}  // namespace tavrin
