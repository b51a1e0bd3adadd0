/*
 * Gathers the programs a game holds, picks out the set-up programs by file name, and settles on
 * one when the user need not be asked. For a disc game, find_setup_programs joins what is
 * installed with what its first disc and first floppy hold; otherwise it takes the candidates
 * detected in the folder. settled_setup_program then weighs those lists against the choice stored
 * in the entry, so both must come from the same game.
 */
#include "launch/setup_program.h"

#include <algorithm>
#include <filesystem>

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

bool is_program_name(const std::string& name) {
    const std::string ext = ascii_lower(fs::path(name).extension().string());
    return ext == ".exe" || ext == ".com" || ext == ".bat";
}

// The programs of a disc or floppy, every one of them (set-up programs
// included, which the game's picker leaves out), marked with the drive.
void add_media_programs(const std::string& drive, const std::optional<std::vector<std::string>>& names,
                        std::vector<std::string>& into) {
    if (!names) {
        return;
    }
    std::vector<std::string> programs;
    for (const std::string& recorded : *names) {
        // A recorded name may end in a version: "setup.exe;1" becomes "SETUP.EXE". Without a
        // semicolon the whole name is kept.
        const std::string name = ascii_upper(recorded.substr(0, recorded.find(';')));
        if (is_program_name(name)) {
            programs.push_back(disc_program_on(drive, name));
        }
    }
    // Sorting puts equal names side by side, which std::unique needs to drop them all.
    std::sort(programs.begin(), programs.end());
    programs.erase(std::unique(programs.begin(), programs.end()), programs.end());
    into.insert(into.end(), programs.begin(), programs.end());
}

}  // namespace

bool is_setup_program_name(std::string_view program) {
    // Both separators count, because fs::path does not split at a backslash on Linux:
    // "D:\SETUP.EXE" must give the stem "setup".
    const size_t slash = program.find_last_of("/\\");
    const std::string stem =
        ascii_lower(fs::path(std::string(program.substr(slash == std::string_view::npos ? 0 : slash + 1))).stem().string());
    // Tested first, so that "uninssetup" is refused although it holds "setup".
    if (contains(stem, "unins")) {
        return false;
    }
    return contains(stem, "setup") ||
           std::find(SETUP_PROGRAM_STEMS.begin(), SETUP_PROGRAM_STEMS.end(), stem) != SETUP_PROGRAM_STEMS.end();
}

SetupPrograms find_setup_programs(const Json& entry) {
    SetupPrograms programs;
    const fs::path folder = entry_string(entry, "extracted_path");
    if (is_disc_game(entry)) {
        programs.all = installed_programs(folder, game_key(entry));
        const std::vector<std::string> isos = entry_string_list(entry, "cd_isos");
        if (!isos.empty()) {
            add_media_programs("D:", iso_record_names(isos.front()), programs.all);
        }
        const std::vector<std::string> floppies = entry_string_list(entry, "floppies");
        if (!floppies.empty()) {
            add_media_programs("A:", fat_file_names(floppies.front()), programs.all);
        }
    } else {
        for (const fs::path& candidate : detect_exe(folder, game_key(entry)).candidates) {
            if (const fs::path relative = relative_inside(candidate, folder); !relative.empty()) {
                programs.all.push_back(relative.string());
            }
        }
    }
    for (const std::string& program : programs.all) {
        if (is_setup_program_name(program)) {
            programs.fitting.push_back(program);
        }
    }
    return programs;
}

std::optional<std::string> settled_setup_program(const Json& entry, const SetupPrograms& programs) {
    const std::string chosen = entry_string(entry, "setup_exe");
    // Looked for among all programs, so a choice whose name does not look like a set-up program
    // still holds.
    if (!chosen.empty() && std::find(programs.all.begin(), programs.all.end(), chosen) != programs.all.end()) {
        return chosen;
    }
    if (programs.fitting.size() == 1) {
        return programs.fitting.front();
    }
    return std::nullopt;
}

}  // namespace tavrin
