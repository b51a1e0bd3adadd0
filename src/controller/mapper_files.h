#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dosbox_flavor.h"
#include "controller/pad_bindings.h"
#include "library/entry.h"

namespace tavrin {

// The generated mapper file's name for a game id: blanks become '_', '(' and
// ')' are dropped, ".map" is appended.
std::string controller_map_file_name(const std::string& id);

// Whether the entry has a controller map with at least one pair, usable or
// not: only then is a generated mapper file prepared.
bool has_controller_map(const Json& entry);

// The generated mapper file's text for an entry: the default bindings of the
// DOSBox in use, then one line per usable pair of its controller map, in map
// order, each input bound as `pad` numbers it. Nothing when the map has no
// usable pair (no key, "(none)", or an input that is not one of the 22).
std::optional<std::string> controller_map_text(const Json& entry, DosboxFlavor flavor,
                                               const PadBindings& pad = xbox_pad_bindings());

// Writes the entry's generated mapper file into `controller_maps_dir`
// (created when needed, and only when the map is not empty) and gives its
// full path; nothing when no file was written.
std::optional<std::filesystem::path> prepare_controller_map(const Json& entry,
                                                            const std::filesystem::path& controller_maps_dir,
                                                            DosboxFlavor flavor,
                                                            const PadBindings& pad = xbox_pad_bindings());

// Whether a controller map has a pair that makes a line of a mapper file: a
// key that is not empty or "(none)" for one of the 22 inputs.
bool has_usable_pair(const Json& controller_map);

// The mapper files of BUNDLED_MAPS whose name the game's id holds, best
// first: the one whose name is the whole (lower-cased) id, then longer names
// before shorter ones, then table order.
std::vector<std::string_view> bundled_map_choices(const std::string& id);

// The first of bundled_map_choices that exists in one of `bundled_dirs`
// (searched in their order for each choice); nothing when none does.
std::optional<std::filesystem::path> get_bundled_map(const Json& entry,
                                                     const std::vector<std::filesystem::path>& bundled_dirs);

}  // namespace tavrin
