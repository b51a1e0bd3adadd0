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

void move_to_end_by_id(Library& library, const Entry& entry) {
    const std::string id = entry_id(*entry);
    std::erase_if(library, [&](const Entry& e) { return e == entry || entry_id(*e) == id; });
    library.push_back(entry);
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
        if (lies_within(other.native(), mine.native()) || lies_within(mine.native(), other.native())) {
            return library[i];
        }
    }
    return nullptr;
}

void delete_folder_tree(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(folder, ec);
    if (ec) {
        return;
    }
    if (fs::is_directory(st)) {
        std::vector<fs::path> children;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            children.push_back(it->path());
        }
        for (const fs::path& child : children) {
            delete_folder_tree(child);
        }
    }
    fs::remove(folder, ec);
}

}  // namespace tavrin
