#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "library/entry.h"

namespace tavrin {

// The four ways the library changes; each is followed by a save.
void append_entry(Library& library, const Entry& entry);
// Puts `entry` in place of the first entry with its id; no such entry: no change.
void store_back_by_id(Library& library, const Entry& entry);
// Copies the named fields of `record` into the first entry with its id and
// leaves that entry's other fields as the library holds them, so what another
// dialog stored meanwhile stays. A field `record` lacks is taken out. No
// entry with the id: no change.
void store_fields_by_id(Library& library, const Entry& record, std::initializer_list<std::string_view> fields);
// Removes every entry with the record's id (the record included) and appends it.
void move_to_end_by_id(Library& library, const Entry& entry);

// The first entry whose game folder is `folder` (resolved paths), or null.
Entry entry_with_folder(const Library& library, const std::filesystem::path& folder);
// A new game imported from a folder the library already keeps a game from
// takes that game's id, so the import replaces it.
void adopt_id_of_same_folder(const Library& library, Json& entry);
// The first entry with the new game's id whose game folder is another
// folder (resolved paths compared): another game of the same name, or null.
Entry other_game_with_id(const Library& library, const Json& entry);
// `id` when no entry has it, else the first of `id`-2, `id`-3, ... that none has.
std::string unused_id(const Library& library, const std::string& id);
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
