#include "discs/disc_game.h"

#include <algorithm>

#include "common/fs_paths.h"
#include "common/text.h"
#include "discs/cd_source.h"
#include "detection/conf_discs.h"
#include "detection/exe_detection.h"
#include "detection/game_conf_files.h"
#include "importing/import_entry.h"
#include "discs/iso_scan.h"
#include "metadata/exodos.h"

namespace tavrin {

namespace fs = std::filesystem;

std::string folder_name(const fs::path& folder) {
    const fs::path name = folder.filename();
    return name.empty() ? folder.parent_path().filename().string() : name.string();
}

Json make_cd_entry(const fs::path& folder, const std::string& stem, const std::optional<Json>& record,
                   const std::vector<std::string>& cd_isos, const std::string& date_added) {
    const bool has_record = record && !record->empty();
    Json entry = make_import_entry({stem, stem, folder.string(), date_added}, record);
    entry["cd_isos"] = cd_isos;
    entry["cd_mount"] = true;
    entry["cd_exe"] = has_record ? exodos_exe(*record) : "";
    return entry;
}

std::vector<std::string> installed_programs(const fs::path& folder, const std::string& stem) {
    std::vector<std::string> programs;
    for (const fs::path& exe : detect_exe(folder, stem).candidates) {
        if (std::string dos = on_drive_c(exe, folder); !dos.empty()) {
            programs.push_back(std::move(dos));
        }
    }
    return programs;
}

std::vector<std::string> disc_game_choices(const std::vector<std::string>& installed,
                                           const std::vector<std::string>& disc) {
    if (installed.empty()) {
        return disc;
    }
    std::vector<std::string> choices = installed;
    for (const std::string& program : disc) {
        choices.push_back(program.starts_with('\\') ? "D:" + program : "D:\\" + program);
    }
    return choices;
}

std::string record_program(const std::string& record_exe, const std::vector<std::string>& installed) {
    // Compared as DOS compares names: any case, either slash, no leading one.
    const auto dos_form = [](std::string text) {
        std::replace(text.begin(), text.end(), '/', '\\');
        text.erase(0, text.find_first_not_of('\\'));
        return ascii_upper(std::move(text));
    };
    const std::string wanted = dos_form(record_exe);
    if (wanted.empty()) {
        return record_exe;
    }
    const bool bare_name = wanted.find('\\') == std::string::npos;
    for (const std::string& program : installed) {
        const std::string path = dos_form(program.substr(2));  // without "C:"
        const std::string name = path.substr(path.rfind('\\') + 1);
        if (path == wanted || (bare_name && name == wanted)) {
            return program;
        }
    }
    return record_exe;
}

std::optional<DiscGameFound> find_disc_game(const fs::path& folder, const std::string& stem,
                                            const std::optional<Json>& record, const std::string& date_added) {
    const std::optional<ConfDiscs> conf = conf_discs(folder);
    const std::vector<std::string> cd_isos = conf ? conf->discs : detect_cd_source(folder);
    if (cd_isos.empty()) {
        return std::nullopt;
    }
    DiscGameFound found{make_cd_entry(folder, stem, record, cd_isos, date_added), {}};
    // The database knows the game better than the configuration it came with.
    if (conf && !is_known_record(record)) {
        take_game_conf_settings(found.entry, conf->conf);
    }
    const std::vector<std::string> installed = installed_programs(folder, stem);
    // The game's own word first, then the database's.
    const std::string named = conf && !conf->program.empty()
                                  ? conf->program
                                  : record_program(entry_string(found.entry, "cd_exe"), installed);
    found.entry["cd_exe"] = named;
    if (conf && !conf->program.empty() && !conf->args.empty()) {
        found.entry["exe_args"] = conf->args;
    }
    if (named.empty()) {
        found.choices = disc_game_choices(installed, scan_iso_for_exes(cd_isos.front()));
    }
    return found;
}

std::optional<std::string> multi_disc_message(const Json& entry) {
    const std::vector<std::string> isos = entry_string_list(entry, "cd_isos");
    if (isos.size() < 2) {
        return std::nullopt;
    }
    std::string text = entry_name(entry) + " has " + std::to_string(isos.size()) + " discs:";
    for (size_t i = 0; i < isos.size(); ++i) {
        text += "\n  Disc " + std::to_string(i + 1) + ": " + fs::path(isos[i]).filename().string();
    }
    text += "\n\nDisc 1 will be mounted as D: on launch.\nPress Ctrl+F4 in DOSBox to swap discs.";
    return text;
}

}  // namespace tavrin
