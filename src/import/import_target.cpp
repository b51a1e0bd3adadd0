/*
 * Chooses the folder an archive is unpacked into and carries the user's choices over when a game
 * is imported again. archive_target first searches the library for an earlier import and reuses
 * its folder; failing that, it counts up to a free name. keep_what_the_user_set works on a
 * finished result and changes its entry in place.
 */
#include "import/import_target.h"

#include <system_error>

#include "common/fs_paths.h"
#include "library/library_ops.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// The game imported from `archive` before, or null.
Entry game_from_archive(const Library& library, const fs::path& archive) {
    std::error_code ec;
    const SamePlace file(fs::absolute(archive, ec));
    const std::string name = archive.filename().string();
    for (const Entry& e : library) {
        const auto path = e->find("archive_path");
        // A stored path decides alone: an entry whose path names another file is passed over even
        // when both archives are called doom.zip.
        if (path != e->end() && path->is_string() ? file(path->get<std::string>())
                                                  : entry_string(*e, "archive_name") == name) {
            return e;
        }
    }
    return nullptr;
}

}  // namespace

ArchiveTarget archive_target(const Library& library, const fs::path& games_dir, const fs::path& archive,
                             const std::function<bool(const fs::path&)>& busy) {
    if (const Entry earlier = game_from_archive(library, archive);
        earlier && is_managed_folder(entry_string(*earlier, "extracted_path"), games_dir)) {
        return {entry_string(*earlier, "extracted_path"), earlier};
    }
    const std::string stem = archive_folder_name(archive);
    for (int n = 1;; ++n) {
        const fs::path dest = fs::absolute(games_dir / (n == 1 ? stem : stem + "-" + std::to_string(n)));
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link also occupies its name. With
        // DOOM and DOOM-2 taken, n reaches 3 and DOOM-3 is returned.
        if (!fs::exists(fs::symlink_status(dest, ec)) && !busy(dest) && !entry_with_folder(library, dest)) {
            return {dest, nullptr};
        }
    }
}

std::string game_key(const Json& entry) {
    if (entry.contains("archive_path")) {
        if (std::string stem = archive_folder_name(entry_string(entry, "archive_name")); !stem.empty()) {
            return stem;
        }
    }
    return entry_id(entry);
}

void keep_what_the_user_set(const Json& earlier, ArchiveImportResult& result) {
    using End = ArchiveImportResult::End;
    // The other ends may hold no entry, and result.entry is dereferenced below.
    if (result.end != End::ClearWinner && result.end != End::NeedsChoice) {
        return;
    }
    Json& fresh = *result.entry;
    for (const char* field : {"name", "cycles", "memsize", "xms", "ems", "controller_map"}) {
        if (const auto kept = earlier.find(field); kept != earlier.end()) {
            fresh[field] = *kept;
        }
    }
    const std::string exe = entry_string(earlier, "exe_path");
    std::error_code ec;
    const fs::path folder = entry_string(fresh, "extracted_path");
    // An absolute exe_path would replace folder in the join, so the joined path must prove to lie
    // inside before the file is looked for.
    if (!exe.empty() && is_strictly_inside(folder / exe, folder) && fs::is_regular_file(folder / exe, ec)) {
        fresh["exe_path"] = exe;
        result.end = End::ClearWinner;
        result.candidates.clear();
    }
}

}  // namespace tavrin
