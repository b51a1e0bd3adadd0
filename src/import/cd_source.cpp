/*
 * Finds the disc images that belong to a game folder, judging files by their name endings and
 * never opening them. A walk of the whole tree comes first; only when it finds nothing are
 * disc-named sub-folders listed one by one. Listing errors are not thrown: they end the loop, and
 * whatever was found before them is kept.
 */
#include "import/cd_source.h"

#include <algorithm>
#include <system_error>

#include "common/text.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// A folder named like an image is no disc.
bool is_image(const fs::directory_entry& entry) {
    std::error_code ec;
    return !entry.is_directory(ec) && is_cd_image_name(entry.path().filename().string());
}

// Sorting comes first because std::unique removes only neighbouring duplicates.
std::vector<std::string> sorted_unique(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

std::vector<std::string> images_below(const fs::path& game_dir) {
    std::vector<std::string> found;
    std::error_code ec;
    fs::recursive_directory_iterator it(game_dir, fs::directory_options::skip_permission_denied, ec);
    // A failed increment sets `ec`, which ends the walk with the images found so far.
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (is_image(*it)) {
            found.push_back(it->path().string());
        }
    }
    return found;
}

std::vector<std::string> images_in(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (is_image(*it)) {
            found.push_back(it->path().string());
        }
    }
    return found;
}

// Any mix of case matches here, unlike the image endings: "Disc1" counts as "disc1".
bool is_cd_folder_name(const std::string& name) {
    const std::string lower = ascii_lower(name);
    return std::find(CD_FOLDER_NAMES.begin(), CD_FOLDER_NAMES.end(), lower) != CD_FOLDER_NAMES.end();
}

}  // namespace

bool is_cd_image_name(std::string_view name) {
    for (const std::string_view ext : CD_IMAGE_EXTS) {
        if (name.size() < ext.size()) {
            continue;
        }
        // For "GAME.ISO" and ".iso" this takes the last four characters, ".ISO", which equal the
        // upper-cased ending. ".Iso" equals neither form.
        const std::string_view ending = name.substr(name.size() - ext.size());
        if (ending == ext || ending == ascii_upper(std::string(ext))) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> detect_cd_source(const fs::path& game_dir) {
    if (std::vector<std::string> found = images_below(game_dir); !found.empty()) {
        return sorted_unique(std::move(found));
    }
    // The walk above does not follow links to folders; a disc folder kept
    // elsewhere and linked in under a disc-like name is still found here.
    std::error_code ec;
    for (fs::directory_iterator it(game_dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Kept apart from `ec`, which the loop tests, so that one unreadable entry is passed over
        // without ending the search.
        std::error_code type_ec;
        if (!it->is_directory(type_ec) || !is_cd_folder_name(it->path().filename().string())) {
            continue;
        }
        if (std::vector<std::string> found = images_in(it->path()); !found.empty()) {
            return sorted_unique(std::move(found));
        }
    }
    return {};
}

}  // namespace tavrin
