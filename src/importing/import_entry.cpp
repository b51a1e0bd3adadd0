/*
 * Turns what an import has learned into the game's library entry. make_import_entry lays down the
 * basic fields first, from the database record or from defaults. The take_ functions then
 * overwrite or add fields in that same entry from the game's own DOSBox configuration, so they
 * have to run after it.
 */
#include "importing/import_entry.h"

#include "common/game_values.h"
#include "common/text.h"
#include "metadata/exodos.h"

namespace tavrin {

bool is_known_record(const std::optional<Json>& record) {
    return record && record->is_object() && !record->empty();
}

Json make_import_entry(const NewGame& game, const std::optional<Json>& record) {
    const bool found = is_known_record(record);
    const Json none = Json::object();
    const Json& rec = found ? *record : none;
    Json e = Json::object();
    e["id"] = game.id;
    // With key "doom", id "doom-2" and no title from the files or the database, the name is made
    // from "doom", so the folder's number stays out of it.
    const std::string own_name =
        game.stated_title.empty() ? tidy_game_name(game.key.empty() ? game.id : game.key) : game.stated_title;
    e["name"] = exodos_title(rec).value_or(own_name);
    e["archive_name"] = game.archive_name;
    e["extracted_path"] = game.extracted_path;
    e["exe_path"] = "";
    e["date_added"] = game.date_added;
    e["cycles"] = exodos_cycles(rec).value_or("auto");
    e["memsize"] = snap_memsize(exodos_memsize(rec).value_or(16));
    e["xms"] = exodos_xms(rec);
    e["ems"] = exodos_ems(rec);
    return e;
}

void take_game_conf_settings(Json& entry, const GameConf& conf) {
    if (!conf.cycles.empty()) {
        entry["cycles"] = conf.cycles;
    }
    // Text that does not parse as a whole number leaves the entry's memsize as it was.
    if (const std::optional<long long> memsize = parse_whole_number(conf.memsize)) {
        entry["memsize"] = snap_memsize(*memsize);
    }
    // Case is ignored, so "True" sets true. Other text, including the empty text of an unset
    // field, changes nothing.
    const auto flag = [&](const char* field, const std::string& text) {
        const std::string value = ascii_lower(text);
        if (value == "true" || value == "1") {
            entry[field] = true;
        } else if (value == "false" || value == "0") {
            entry[field] = false;
        }
    };
    flag("xms", conf.xms);
    flag("ems", conf.ems);
}

void take_game_conf_dosbox_settings(Json& entry, const GameConf& conf) {
    DosboxSettings kept;
    for (const DosboxSetting& setting : conf.settings) {
        if (!has_entry_field(setting) && !names_host_place(setting)) {
            kept.push_back(setting);
        }
    }
    if (!kept.empty()) {
        entry["dosbox_settings"] = dosbox_settings_json(kept);
    }
}

void take_conf_discs(Json& entry, const ConfDiscs& discs) {
    // The discs are recorded even when the program lies in the game folder; cd_mount and cd_exe
    // are added just for a game run from the discs.
    entry["cd_isos"] = discs.discs;
    if (runs_from_disc(discs)) {
        entry["cd_mount"] = true;
        entry["cd_exe"] = discs.program;
        if (!discs.args.empty()) {
            entry["exe_args"] = discs.args;
        }
    }
}

}  // namespace tavrin
