/*
 * Unpacks an archive into a folder, then walks that folder and prints its regular files and
 * symbolic links with paths relative to it. Folders are not listed themselves, so an empty one
 * does not show.
 */
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/paths.h"
#include "archives/extract.h"
#include "inspect/commands.h"

namespace tavrin::inspect {

namespace fs = std::filesystem;

int inspect_extract(const Args& args) {
    if (args.size() != 2) {
        throw UserError("usage: tavrin_inspect extract ARCHIVE DEST");
    }
    const fs::path dest = args[1];
    extract_archive(args[0], dest, program_paths());

    std::vector<std::string> files;
    Json links = Json::object();
    std::error_code ec;
    // An error while walking ends the list early instead of throwing.
    for (fs::recursive_directory_iterator it(dest, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(dest).generic_string();
        // Asked first, because is_regular_file follows a link and would list it as a file.
        if (it->is_symlink(ec)) {
            links[rel] = fs::read_symlink(it->path(), ec).string();
        } else if (it->is_regular_file(ec)) {
            files.push_back(rel);
        }
    }
    // Directory order is unspecified; sorting makes outputs comparable.
    std::sort(files.begin(), files.end());
    Json doc = Json::object();
    doc["archive"] = args[0];
    doc["dest"] = dest.string();
    doc["files"] = files;
    doc["links"] = links;
    return print_json(doc);
}

}  // namespace tavrin::inspect
