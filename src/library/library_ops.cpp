/*
 * Edits the in-memory list of entries and answers the questions an import or a deletion depends
 * on. Entries are found by a scan from the front, by id or by game folder, so with duplicates the
 * earliest one usually decides. An import can take over the id of the game in its folder or get an
 * unused one. Nothing here writes the library file, and delete_folder_tree checks neither
 * is_managed_folder nor entry_sharing_folder, so a caller must ask those first.
 */
#include "library/library_ops.h"

#include <algorithm>
#include <system_error>

#include "common/fs_paths.h"

namespace tavrin {

namespace fs = std::filesystem;

void append_entry(Library& library, const Entry& entry) { library.push_back(entry); }

void store_back_by_id(Library& library, const Entry& entry) {
    const std::string id = entry_id(*entry);
    const auto it = std::find_if(library.begin(), library.end(), [&](const Entry& e) { return entry_id(*e) == id; });
    if (it != library.end()) {
        *it = entry;
    }
}

void store_fields_by_id(Library& library, const Entry& record, std::initializer_list<std::string_view> fields) {
    const std::string id = entry_id(*record);
    const auto it = std::find_if(library.begin(), library.end(), [&](const Entry& e) { return entry_id(*e) == id; });
    // When the library already holds this very object, its fields are up to date and nothing needs
    // copying.
    if (it == library.end() || *it == record) {
        return;
    }
    // The stored object is edited in place, whereas store_back_by_id swaps the whole entry.
    Json& current = **it;
    for (const std::string_view field : fields) {
        const std::string name(field);
        if (record->contains(name)) {
            current[name] = record->at(name);
        } else {
            current.erase(name);
        }
    }
}

void move_to_end_by_id(Library& library, const Entry& entry) {
    const std::string id = entry_id(*entry);
    std::erase_if(library, [&](const Entry& e) { return e == entry || entry_id(*e) == id; });
    library.push_back(entry);
}

Entry entry_with_folder(const Library& library, const fs::path& folder) {
    const SamePlace wanted(folder);
    for (const Entry& e : library) {
        if (wanted(entry_string(*e, "extracted_path"))) {
            return e;
        }
    }
    return nullptr;
}

void adopt_id_of_same_folder(const Library& library, Json& entry) {
    if (const Entry same = entry_with_folder(library, entry_string(entry, "extracted_path"))) {
        entry["id"] = entry_id(*same);
    }
}

Entry other_game_with_id(const Library& library, const Json& entry) {
    const std::string id = entry_id(entry);
    const fs::path folder = resolved(entry_string(entry, "extracted_path"));
    for (const Entry& e : library) {
        // An entry with the same id and the same folder is the game itself, so the scan passes
        // over it.
        if (entry_id(*e) == id && resolved(entry_string(*e, "extracted_path")) != folder) {
            return e;
        }
    }
    return nullptr;
}

std::string unused_id(const Library& library, const std::string& id) {
    const auto taken = [&](const std::string& candidate) {
        return std::any_of(library.begin(), library.end(), [&](const Entry& e) { return entry_id(*e) == candidate; });
    };
    std::string candidate = id;
    // Each candidate is built from the original id: with "doom" and "doom-2" taken, the result is
    // "doom-3", not "doom-2-3".
    for (int n = 2; taken(candidate); ++n) {
        candidate = id + "-" + std::to_string(n);
    }
    return candidate;
}

void remove_at(Library& library, size_t index) {
    if (index < library.size()) {
        library.erase(library.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

bool is_managed_folder(const fs::path& folder, const fs::path& games_dir) {
    return is_strictly_inside(folder, games_dir);
}

Entry entry_sharing_folder(const Library& library, size_t index) {
    // An index out of range throws here, while remove_at ignores one.
    const fs::path folder = entry_string(*library.at(index), "extracted_path");
    if (folder.empty()) {
        return nullptr;
    }
    const fs::path mine = resolved(folder);
    for (size_t i = 0; i < library.size(); ++i) {
        const fs::path other_folder = entry_string(*library[i], "extracted_path");
        if (i == index || other_folder.empty()) {
            continue;
        }
        const fs::path other = resolved(other_folder);
        // Both directions count: deleting /games/a takes /games/a/b with it, and deleting
        // /games/a/b takes part of /games/a.
        if (lies_within(other.native(), mine.native()) || lies_within(mine.native(), other.native())) {
            return library[i];
        }
    }
    return nullptr;
}

void delete_folder_tree(const fs::path& folder) {
    std::error_code ec;
    // The status is that of a link itself, so a link to a folder is not walked into and goes
    // straight to the removal below.
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (ec) {
        return;
    }
    if (fs::is_directory(st)) {
        // The names are collected before anything is deleted, because changing a folder during its
        // iteration may skip entries.
        std::vector<fs::path> children;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            children.push_back(it->path());
        }
        for (const fs::path& child : children) {
            delete_folder_tree(child);
        }
    }
    // A folder can only be removed once empty, so its children go first; if one stays, so do the
    // folders above it.
    fs::remove(folder, ec);
}

}  // namespace tavrin
