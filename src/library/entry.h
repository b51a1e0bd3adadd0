#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/dosbox_setting.h"
#include "common/json.h"

namespace tavrin {

// A library entry is an order-keeping record shared by everyone who works on
// the game: the library, the dialogs opened for it and the flows that launch
// it. Fields the program does not know, and values of unexpected types,
// survive a load and a save unchanged.
using Entry = std::shared_ptr<Json>;
using Library = std::vector<Entry>;

Entry make_entry(Json record);

// Readers with the documented defaults; a value of another type reads as the
// default too, so a hand-edited file never stops the program.
std::string entry_string(const Json& entry, const char* field, const std::string& fallback = {});
// The text stored in a field, read in place; null when there is none.
const std::string* entry_string_in_place(const Json& entry, const char* field);
bool entry_bool(const Json& entry, const char* field, bool fallback);
// An integer, or a text holding one; otherwise the fallback.
long long entry_int(const Json& entry, const char* field, long long fallback);
// A text as it stands, a whole number as its decimal digits; otherwise the
// fallback.
std::string entry_text(const Json& entry, const char* field, const std::string& fallback);
std::vector<std::string> entry_string_list(const Json& entry, const char* field);

inline std::string entry_id(const Json& e) { return entry_string(e, "id"); }
inline std::string entry_name(const Json& e) { return entry_string(e, "name"); }
inline std::string entry_cycles(const Json& e) { return entry_text(e, "cycles", "3000"); }
inline long long entry_memsize(const Json& e) { return entry_int(e, "memsize", 16); }

// The game's own DOSBox settings ("dosbox_settings": an object of sections,
// each an object of keys and their texts), in the order stored; a number
// reads as its digits, anything else that is not a text is passed over.
// None when the field is absent.
DosboxSettings entry_dosbox_settings(const Json& entry);
// The same settings as the field stores them.
Json dosbox_settings_json(const DosboxSettings& settings);

// A disc game runs its program (cd_exe) with its media mounted: its disc
// images (cd_isos) on D:, its floppy images (floppies) on A: and, for a game
// kept inside a hard-disk image (hdd_image), that image as C:.
bool is_disc_game(const Json& entry);

// `setup_exe`: the game's set-up program, kept once Run Set-up has run it
// (the user's choice when the game's programs did not settle it), in the
// form of `exe_path` for a game run from its folder and of `cd_exe` for a
// disc game; absent until then. `installer`: for a game
// installed from its media, the installer that did it ("A:\INSTALL.BAT"),
// which Install Again runs.

// A disc game whose first floppy holds no DOS (floppy_boot): it is started
// by booting that floppy, and needs no program.
bool boots_from_floppy(const Json& entry);

}  // namespace tavrin
