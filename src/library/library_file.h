#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "library/entry.h"

namespace tavrin {

// The library file's text: two-space indent, pure ASCII with lower-case \u
// escapes, no newline at the end. Text that is not valid UTF-8 is written
// with U+FFFD in place of the bad bytes rather than failing the save.
std::string serialize_library(const Library& library);

// The entries of a library file's text, or nothing when it is not JSON or
// not an array of objects.
std::optional<Library> parse_library(const std::string& text);

struct LoadedLibrary {
    Library library;
    // The file exists but could not be read or understood: it must be set
    // aside before the first save replaces it.
    bool set_aside_needed = false;
};

LoadedLibrary load_library_file(const std::filesystem::path& file);

// Moves an unreadable library file to a free name beside it
// ("library.json.unreadable", then ".unreadable.1", ...), never replacing an
// earlier one. True when the file is out of the way (or already gone).
bool set_aside_library_file(const std::filesystem::path& file);

// Writes the whole library through a temporary file and a rename, so the file
// on disc is always either the previous library or the new one, whole.
bool write_library_file(const std::filesystem::path& file, const Library& library);

}  // namespace tavrin
