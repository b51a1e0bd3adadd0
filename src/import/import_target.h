#pragma once

#include <filesystem>
#include <functional>

#include "import/archive_import.h"
#include "library/entry.h"

namespace tavrin {

// Where an archive is unpacked, and the game it was imported as before.
struct ArchiveTarget {
    std::filesystem::path dest;  // inside the games folder, absolute
    Entry earlier;               // the game imported from this archive, or null
};

// The folder of the game already imported from this archive file (the same
// path; a game stored without its archive's path counts when its archive
// had the same file name), when that folder lies in the games folder. Else
// a folder of its own: the first of NAME, NAME-2, NAME-3, ... (NAME is
// archive_folder_name) that no game keeps, no import writes into (`busy`)
// and nothing on disc occupies, so no archive is ever unpacked over another
// game's files. `archive` must have a NAME.
ArchiveTarget archive_target(const Library& library, const std::filesystem::path& games_dir,
                             const std::filesystem::path& archive,
                             const std::function<bool(const std::filesystem::path&)>& busy);

// The name detection knows a game in the library by: for a game unpacked
// from an archive, the archive's folder name (its own folder may be
// NAME-2); else its id.
std::string game_key(const Json& entry);

// A game imported again into the folder of `earlier` keeps what the user
// set there: the name, the emulator settings, the controller map, and the
// program while it is still in the folder (the import then has its program
// whatever detection found). Ends without a game are left alone.
void keep_what_the_user_set(const Json& earlier, ArchiveImportResult& result);

}  // namespace tavrin
