/*
 * Finds out whether an archive was imported before, picks its folder, and carries the user's
 * choices into the fresh entry. EarlierImports indexes the library once, and of() answers from
 * that index, so games added to the library later are not seen by it. archive_target reuses the
 * folder of() leads to or counts up to a free name. After the import, keep_what_the_user_set
 * merges the earlier entry into the new one.
 */
#include "importing/import_target.h"

#include <system_error>

#include "common/fs_paths.h"
#include "library/library_ops.h"

namespace tavrin {

namespace fs = std::filesystem;

EarlierImports::EarlierImports(const Library& library, fs::path games_dir) : games_dir_(std::move(games_dir)) {
    // Each game goes into just one of the three maps. try_emplace keeps the first game under a
    // key, so among duplicates the one with the lowest library index stays.
    for (size_t i = 0; i < library.size(); ++i) {
        const Entry& e = library[i];
        const auto path = e->find("archive_path");
        if (path == e->end() || !path->is_string()) {
            by_name_.try_emplace(entry_string(*e, "archive_name"), i, e);
        } else if (const std::optional<FileIdentity> identity = identity_of(path->get<std::string>())) {
            by_identity_.try_emplace(*identity, i, e);
        } else {
            by_resolved_.try_emplace(resolved(path->get<std::string>()).string(), i, e);
        }
    }
}

Entry EarlierImports::of(const fs::path& archive) const {
    std::error_code ec;
    const fs::path file = fs::absolute(archive, ec);
    const Game* first = nullptr;
    // The maps have different key types, hence the generic lambda. The stored index decides
    // between hits from two maps: a name match at index 2 beats an identity match at index 5, just
    // as a walk through the library in order would.
    const auto consider = [&](const auto& games, const auto& key) {
        const auto it = games.find(key);
        if (it != games.end() && (first == nullptr || it->second.first < first->first)) {
            first = &it->second;
        }
    };
    // As SamePlace compares: by identity when the archive exists, else by
    // resolved path among the missing.
    if (const std::optional<FileIdentity> identity = identity_of(file)) {
        consider(by_identity_, *identity);
    } else {
        consider(by_resolved_, resolved(file).string());
    }
    consider(by_name_, archive.filename().string());
    // The folder is tested for the winning game alone; when it is not a managed folder the answer
    // is null, and no later match is tried.
    if (first == nullptr || !is_managed_folder(entry_string(*first->second, "extracted_path"), games_dir_)) {
        return nullptr;
    }
    return first->second;
}

ArchiveTarget archive_target(const Library& library, const fs::path& games_dir, const fs::path& archive,
                             const std::function<bool(const fs::path&)>& busy) {
    if (const Entry earlier = EarlierImports(library, games_dir).of(archive)) {
        return {entry_string(*earlier, "extracted_path"), earlier};
    }
    const std::string stem = archive_folder_name(archive);
    for (int n = 1;; ++n) {
        const fs::path dest = fs::absolute(games_dir / (n == 1 ? stem : stem + "-" + std::to_string(n)));
        std::error_code ec;
        // All three tests are needed: a running import may not have created its folder yet, and a
        // game in the library may have lost its folder from disc but still refer to it.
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

namespace {

// The arguments go with the program they were given to: the earlier ones
// with the earlier program, none when it differs from the fresh one's.
void keep_arguments(const Json& earlier, Json& fresh, const char* program_field, const std::string& kept) {
    // Must run before the kept program is written to fresh, because the comparison needs the
    // program the new import found. If that was SETUP.EXE with arguments and the kept GO.EXE had
    // none, the arguments are erased; if both are GO.EXE, the fresh ones stay.
    if (earlier.contains("exe_args")) {
        fresh["exe_args"] = earlier["exe_args"];
    } else if (entry_string(fresh, program_field) != kept) {
        fresh.erase("exe_args");
    }
}

}  // namespace

bool keep_what_the_user_set(const Json& earlier, Json& fresh) {
    for (const char* field :
         {"name", "cycles", "memsize", "xms", "ems", "dosbox_settings", "emulator", "controller_map"}) {
        // A field the earlier entry lacks keeps its fresh value.
        if (const auto kept = earlier.find(field); kept != earlier.end()) {
            fresh[field] = *kept;
        }
    }
    if (is_disc_game(fresh)) {
        // An earlier entry that was no disc game has no disc program to offer, so the result is
        // false and the fresh cd_exe stays.
        const std::string cd_exe = is_disc_game(earlier) ? entry_string(earlier, "cd_exe") : std::string{};
        if (!cd_exe.empty()) {
            keep_arguments(earlier, fresh, "cd_exe", cd_exe);
            fresh["cd_exe"] = cd_exe;
        }
        return !cd_exe.empty();
    }
    const std::string exe = entry_string(earlier, "exe_path");
    std::error_code ec;
    const fs::path folder = entry_string(fresh, "extracted_path");
    // Joining with an absolute exe_path drops folder altogether, so the joined path is checked. A
    // program missing from the new unpacking gives false, and what detection found stands.
    if (!exe.empty() && is_strictly_inside(folder / exe, folder) && fs::is_regular_file(folder / exe, ec)) {
        keep_arguments(earlier, fresh, "exe_path", exe);
        fresh["exe_path"] = exe;
        return true;
    }
    return false;
}

void keep_what_the_user_set(const Json& earlier, ArchiveImportResult& result) {
    using End = ArchiveImportResult::End;
    if (result.end != End::ClearWinner && result.end != End::NeedsChoice) {
        return;
    }
    // True means the earlier program was kept, so a pending choice is settled. On false the end
    // stays as it was, ClearWinner included, though the settings above have already been copied.
    if (keep_what_the_user_set(earlier, *result.entry)) {
        result.end = End::ClearWinner;
        result.candidates.clear();
    }
}

}  // namespace tavrin
