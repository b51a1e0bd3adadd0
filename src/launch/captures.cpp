/*
 * Works out where a game's captures go and finds the newest PNG in such a folder. Both functions
 * only build or inspect paths, so neither creates the folder it names or is given.
 */
#include "launch/captures.h"

#include "common/text.h"
#include "library/library_ops.h"

namespace tavrin {

namespace fs = std::filesystem;

fs::path captures_folder(const Json& entry, const fs::path& games_dir, const fs::path& captures_dir) {
    const fs::path folder = entry_string(entry, "extracted_path");
    if (is_managed_folder(folder, games_dir)) {
        return folder / "captures";
    }
    // The id names a folder of its own, never one above.
    const fs::path id = fs::path(entry_id(entry)).filename();
    // Only the last part of the id is used: "a/b" gives "b", while "a/" leaves an empty name and
    // becomes "game".
    return captures_dir / (id.empty() || id == "." || id == ".." ? fs::path("game") : id);
}

std::optional<fs::path> latest_screenshot(const fs::path& folder) {
    std::optional<fs::path> newest;
    fs::file_time_type newest_time{};
    std::error_code ec;
    // A folder that cannot be opened, for instance because it does not exist yet, gives no items,
    // so the result is nothing.
    for (const fs::directory_entry& item : fs::directory_iterator(folder, ec)) {
        std::error_code item_ec;
        if (ascii_lower(item.path().extension().string()) != ".png" || !item.is_regular_file(item_ec)) {
            continue;
        }
        const fs::file_time_type written = item.last_write_time(item_ec);
        // Equal times go to the later name: DOSBox numbers its shots upwards.
        if (!item_ec && (!newest || written > newest_time || (written == newest_time && item.path() > *newest))) {
            newest = item.path();
            newest_time = written;
        }
    }
    return newest;
}

}  // namespace tavrin
