#pragma once

#include <string>
#include <vector>

namespace tavrin {

// One setting of a DOSBox configuration: its section and key (lower case, as
// DOSBox compares them) and its value as written.
struct DosboxSetting {
    std::string section;
    std::string key;
    std::string value;

    bool operator==(const DosboxSetting&) const = default;
};

using DosboxSettings = std::vector<DosboxSetting>;

// A setting whose value names a file, folder, device or port of the host
// rather than anything of the game's: it would reach outside the game.
bool names_host_place(const DosboxSetting& setting);

// Cycles, memsize, xms and ems: each has a library entry field of its own.
bool has_entry_field(const DosboxSetting& setting);

// Puts `setting` in place of the one with its section and key, or appends it.
void set_dosbox_setting(DosboxSettings& settings, DosboxSetting setting);

}  // namespace tavrin
