#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "library/entry.h"

namespace tavrin {

// The orders the list shows the library in; the library file keeps its own.
enum class SortKey {
    Name,        // by name, ignoring case, numbers by their value (Doom 2 before Doom 10)
    LastPlayed,  // the game played last first; games never played after them, by name
    DateAdded,   // the game added last first; on one day, the later in the library first
};

// The key's stored name ("name", "last_played", "date_added") and back;
// nothing for any other text.
std::string_view sort_key_name(SortKey key);
std::optional<SortKey> sort_key_named(std::string_view name);

// Puts `indices` (positions in `library`) in the key's order; equal games
// keep their order in the library.
void sort_indices(const Library& library, SortKey key, std::vector<size_t>& indices);

}  // namespace tavrin
