#pragma once

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "common/paths.h"
#include "detection/exe_detection.h"
#include "importing/import_entry.h"
#include "library/entry.h"
#include "metadata/games_database.h"

namespace tavrin {

// The folder an archive is unpacked into, which is also the game's id: its
// file name up to the first dot ("doom.tar.gz" gives "doom"). Empty when the
// name starts with a dot.
std::string archive_folder_name(const std::filesystem::path& archive);

// One archive import, as its worker gets it.
struct ArchiveImport {
    std::filesystem::path archive;
    std::filesystem::path dest;  // the game's folder in GAMES_DIR, absolute; its name is the game's id
    std::string stem;            // the archive's folder name (archive_folder_name): detection's game
                                 // key and the name looked up, also when `dest` is NAME-2
    std::string date_added;      // year-month-day
};

// How an import's work ended, for the window to finish it.
struct ArchiveImportResult {
    enum class End {
        ExtractionFailed,  // `error` holds the text for the user
        NoExecutable,      // the folder is gone if this import made it
        ClearWinner,       // `entry` has its exe_path
        NeedsChoice,       // `entry` has none yet; `candidates` ranked, best first
        Stopped,           // stopped before its end; the folder is gone if this import made it
    };
    End end = End::ExtractionFailed;
    std::string error;
    Entry entry;
    std::vector<std::filesystem::path> candidates;
    std::vector<std::string> reasons;  // beside each candidate: why it ranks there
};

// Everything an archive import does away from the window: unpacks the
// archive into its folder (created when missing, reused when present),
// ranks the executables, looks the game up in `database` and builds its
// entry. Without an executable, the folder is deleted only when this import
// created it: an existing one holds an earlier game and its saved games;
// the same holds when `stop` is requested before the end. The entry keeps
// the archive's path. Touches neither the library nor its file.
ArchiveImportResult ingest_archive(const ArchiveImport& job, const Paths& paths, const GamesDatabase& database,
                                   std::stop_token stop = {});

// The end of an import whose game folder holds programs (`found` is not
// empty) or whose configuration runs it from its discs: the game's entry,
// with the discs its configuration mounts, its executable when detection or
// the configuration is sure, or else the ranked candidates to choose from.
// `record` is the database's record for the game's display name.
ArchiveImportResult game_found(const NewGame& game, ExeDetection found, const std::optional<Json>& record,
                               const std::optional<ConfDiscs>& discs = std::nullopt);

}  // namespace tavrin
