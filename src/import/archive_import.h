#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/paths.h"
#include "import/exe_detection.h"
#include "import/import_entry.h"
#include "library/entry.h"

namespace tavrin {

// The folder an archive is unpacked into, which is also the game's id: its
// file name up to the first dot ("doom.tar.gz" gives "doom"). Empty when the
// name starts with a dot.
std::string archive_folder_name(const std::filesystem::path& archive);

// One archive import, as its worker gets it.
struct ArchiveImport {
    std::filesystem::path archive;
    std::filesystem::path dest;  // GAMES_DIR joined with `stem`, absolute
    std::string stem;            // the folder name
    std::string date_added;      // year-month-day
};

// How an import's work ended, for the window to finish it.
struct ArchiveImportResult {
    enum class End {
        ExtractionFailed,  // `error` holds the text for the user
        NoExecutable,      // the folder is gone if this import made it
        ClearWinner,       // `entry` has its exe_path
        NeedsChoice,       // `entry` has none yet; `candidates` ranked, best first
    };
    End end = End::ExtractionFailed;
    std::string error;
    Entry entry;
    std::vector<std::filesystem::path> candidates;
    std::vector<std::string> reasons;  // beside each candidate: why it ranks there
};

// Everything an archive import does away from the window: unpacks the
// archive into its folder (created when missing, reused when present),
// ranks the executables, looks the game up in the database and builds its
// entry. Without an executable, the folder is deleted only when this import
// created it: an existing one holds an earlier game and its saved games.
// Touches neither the library nor its file.
ArchiveImportResult ingest_archive(const ArchiveImport& job, const Paths& paths);

// The end of an import whose game folder holds programs (`found` is not
// empty): the game's entry, with its executable when detection is sure, or
// the ranked candidates to choose from. `record` is the database's record
// for the game's display name.
ArchiveImportResult game_found(const NewGame& game, ExeDetection found, const std::optional<Json>& record);

}  // namespace tavrin
