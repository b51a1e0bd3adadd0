#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "library/entry.h"

namespace tavrin {

// The library file's text: two-space indent, pure ASCII with lower-case \u
// escapes, no newline at the end. A byte that is not part of valid UTF-8 (a
// Latin-1 folder name) is written as one escape \udc80 to \udcff and read
// back as that byte, so every path comes back as it was.
std::string serialize_library(const Library& library);

// The entries of a library file's text, or nothing when it is not JSON, not
// an array of objects, or nested deeper than MAX_JSON_DEPTH.
std::optional<Library> parse_library(const std::string& text);

struct LoadedLibrary {
    Library library;
    // The file exists but could not be read or understood: it must be set
    // aside before the first save replaces it.
    bool set_aside_needed = false;
};

// Anything but a regular file (or a link to one), and a file larger than
// any library, counts as unreadable and is not read.
LoadedLibrary load_library_file(const std::filesystem::path& file);

// Removes the temporary files of saves cut short ("library.json.saving-PID")
// whose process is gone.
void remove_abandoned_saves(const std::filesystem::path& file);

// Moves an unreadable library file to a free name beside it
// ("library.json.unreadable", then ".unreadable.1", ...), never replacing an
// earlier one. The system's error when the file could not be moved; none
// when it is out of the way (or already gone).
std::error_code set_aside_library_file(const std::filesystem::path& file);

// Writes the whole library through a temporary file and a rename, so the file
// on disc is always either the previous library or the new one, whole. A
// library file that is a symbolic link stays one (the file it leads to is
// replaced), the file keeps its permission bits, and the folder is synced
// after the rename. The system's error when the save failed.
std::error_code write_library_file(const std::filesystem::path& file, const Library& library);

// The same two for any small file of the user's that Tavrin keeps beside the
// library: written whole through a temporary file and a rename, and set
// aside under a free ".unreadable" name rather than overwritten.
std::error_code write_file_atomically(const std::filesystem::path& file, const std::string& text);
std::error_code set_aside_unreadable_file(const std::filesystem::path& file);

}  // namespace tavrin
