#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "library/library_order.h"

namespace tavrin {

// What the main window remembers between starts, kept in a small JSON file
// of its own in the folder of the user's files.
struct WindowState {
    SortKey sort = SortKey::Name;
};

// The state the file holds; the defaults for what it lacks, and for a file
// that is missing or cannot be read: a broken file never stops a start.
WindowState load_window_state(const std::filesystem::path& file);

// Writes the state through a temporary file and a rename, so a crash never
// leaves half a file; the reason when it could not be written. Members the
// file holds that this program does not know stay.
std::optional<std::string> save_window_state(const std::filesystem::path& file, const WindowState& state);

}  // namespace tavrin
