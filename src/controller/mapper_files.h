#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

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

// The first mapper file of BUNDLED_MAPS, under `bundled_dir`, whose fragment
// occurs in the lower-cased id and which exists.
std::optional<std::filesystem::path> get_bundled_map(const Json& entry, const std::filesystem::path& bundled_dir);

// The mapper file DOSBox loads by default: $LOCALAPPDATA/DOSBox/mapper-sdl2-0.82.2.map,
// relative to the working folder when the variable is unset or empty.
std::filesystem::path _default_mapper_path();

// What the default mapper file held before a mapper file was put in its place.
struct NoSwap {};          // it could not be read as text: left untouched
struct NoPreviousFile {};  // there was none
struct PreviousText {
    std::string text;
};
using PreviousDefault = std::variant<NoSwap, NoPreviousFile, PreviousText>;

// What the default mapper file holds now, as the state to put back.
PreviousDefault read_previous_default(const std::filesystem::path& default_path);

// Copies `map_path` over the default mapper file, its content with its
// permission bits and times; a failed copy is ignored.
void copy_over_default(const std::filesystem::path& map_path, const std::filesystem::path& default_path);

// Copies `map_path` over the default mapper file (content, permission bits and
// times) unless that file exists and is not readable UTF-8 text; a failed copy
// is ignored. Gives what has to be put back.
PreviousDefault patch_dosbox_conf(const std::filesystem::path& map_path,
                                  const std::filesystem::path& default_path = _default_mapper_path());

// Puts back what patch_dosbox_conf found; failures are ignored.
void restore_dosbox_conf(const PreviousDefault& previous,
                         const std::filesystem::path& default_path = _default_mapper_path());

}  // namespace tavrin
