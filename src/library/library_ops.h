#pragma once

#include <filesystem>

#include "library/entry.h"

namespace tavrin {

// The four ways the library changes; each is followed by a save.
void append_entry(Library& library, const Entry& entry);
// Puts `entry` in place of the first entry with its id; no such entry: no change.
void store_back_by_id(Library& library, const Entry& entry);
// Removes every entry with the record's id (the record included) and appends it.
void move_to_end_by_id(Library& library, const Entry& entry);
void remove_at(Library& library, size_t index);

// A game folder belongs to the program when it lies strictly inside the games
// folder (resolved paths).
bool is_managed_folder(const std::filesystem::path& folder, const std::filesystem::path& games_dir);

// Another entry (not the one at `index`) whose folder is the same folder as
// that entry's, or lies inside or around it, resolved paths compared: its
// files would go with a deletion. Empty when there is none.
Entry entry_sharing_folder(const Library& library, size_t index);

// Deletes a folder and everything in it without following symbolic links
// (a link is removed, never what it points to). Errors are ignored: whatever
// cannot be deleted stays.
void delete_folder_tree(const std::filesystem::path& folder);

}  // namespace tavrin
