#pragma once

#include <optional>
#include <string>

#include "detection/conf_discs.h"
#include "detection/game_conf.h"
#include "library/entry.h"

namespace tavrin {

// What an import knows of a new game before the database is asked.
struct NewGame {
    std::string id;              // the game's folder name
    std::string archive_name;    // the archive's file name, or the folder name of a disc game
    std::string extracted_path;  // the game folder, absolute
    std::string date_added;      // year-month-day
    std::string key = {};        // the name the game goes by (NAME of a folder NAME-2); `id` when empty
    std::string stated_title = {};  // the title the game's own files state (title_stated_in), if any
};

// A new game's library entry: id, name, archive_name, extracted_path,
// exe_path (empty), date_added, cycles, memsize, xms, ems, in that order.
// The name and the emulator settings come from the database record when
// there is one (a record without members counts as none); otherwise the
// name is the title the game's files state, else its key made tidy
// (tidy_game_name), and the settings are the defaults:
// cycles "auto" (DOSBox's own: fixed in real mode, full speed once a game
// enters protected mode), 16 MB, XMS and EMS on.
Json make_import_entry(const NewGame& game, const std::optional<Json>& record);

// True when the database record describes a game (a record without members
// counts as none).
bool is_known_record(const std::optional<Json>& record);

// The settings a game's own DOSBox configuration writes (cycles, memsize,
// xms, ems) put into its entry in place of the defaults; what it leaves out,
// or writes in a form DOSBox would not take, stays.
void take_game_conf_settings(Json& entry, const GameConf& conf);

// The rest of the game's own settings go into its "dosbox_settings" (absent
// when there are none): every one but cycles, memsize, xms and ems, which
// have fields of their own, and those that name a file, folder, device or
// port of the host, which would reach outside the game.
void take_game_conf_dosbox_settings(Json& entry, const GameConf& conf);

// The discs a game's own configuration mounts, mounted as D: when the game
// runs; a game the configuration runs from them becomes a disc game with
// that program and its arguments.
void take_conf_discs(Json& entry, const ConfDiscs& discs);

}  // namespace tavrin
