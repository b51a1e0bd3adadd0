#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavrin::test {

// Makes an ISO 9660 image of a folder with the real genisoimage; `options`
// are added to its command line ("-R -J" for Rock Ridge and Joliet).
// Throws when genisoimage fails or is missing.
void make_iso(const std::filesystem::path& content, const std::filesystem::path& iso, const std::string& options = {});

// A folder holding the given files (relative paths), each with a little content.
void make_tree(const std::filesystem::path& root, const std::vector<std::string>& files);

// Writes the image's 2048-byte blocks as raw 2352-byte mode 1 sectors (sync
// pattern, header, data, zeroed error codes), as a BIN of a BIN/CUE set.
void write_raw_bin(const std::filesystem::path& iso, const std::filesystem::path& bin);

}  // namespace tavrin::test
