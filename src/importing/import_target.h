#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/fs_paths.h"
#include "importing/archive_import.h"
#include "library/entry.h"

namespace tavrin {

// Where an archive is unpacked, and the game it was imported as before.
struct ArchiveTarget {
    std::filesystem::path dest;  // inside the games folder, absolute
    Entry earlier;               // the game imported from this archive, or null
};

// The games of a library by the archive each was imported from: the same
// file, by any path to it, or for a game stored without its archive's path
// an archive of the same file name. Made with one look at each game's
// archive, so that many archives are matched against a large library at
// the cost of one look at each of them.
class EarlierImports {
public:
    EarlierImports(const Library& library, std::filesystem::path games_dir);
    // The first game of the library imported from `archive`, when its folder
    // lies in the games folder; null otherwise.
    Entry of(const std::filesystem::path& archive) const;

private:
    using Game = std::pair<size_t, Entry>;  // its place in the library, and the game
    std::filesystem::path games_dir_;
    std::map<FileIdentity, Game> by_identity_;           // archives that exist
    std::unordered_map<std::string, Game> by_resolved_;    // archives that are missing, resolved
    std::unordered_map<std::string, Game> by_name_;        // file names of games stored without a path
};

// The folder of the game already imported from this archive file
// (EarlierImports). Else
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

// A game imported again from the folder of `earlier` keeps what the user
// set there: the name, the emulator settings (its DOSBox settings and which
// DOSBox runs it among them), the controller map, and its program with its
// arguments: a disc game's chosen one, another game's while it is still in
// the folder. True when `fresh` has its program from `earlier`.
bool keep_what_the_user_set(const Json& earlier, Json& fresh);

// The same for an import's result, which then has its program whatever
// detection found. Ends without a game are left alone.
void keep_what_the_user_set(const Json& earlier, ArchiveImportResult& result);

}  // namespace tavrin
