#pragma once

#include <cstddef>
#include <cstdint>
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

// Images written block by block, in layouts no mastering tool writes. Both
// are sparse: what is not written reads as zeros.

// A root holding `folders` folder records whose extents start one block
// apart over one region of `folders` directory blocks, each folder claiming
// the region's length: neighbouring folders share all their blocks but one.
// Each block of the region holds the records of 19 data files and of one
// program, P{block}.EXE. The image is `image_bytes` long. Gives the
// programs it holds, as the scan of a disc lists them.
std::vector<std::string> write_overlapping_folders_image(const std::filesystem::path& image, int folders,
                                                         uintmax_t image_bytes);

// A root holding `files` file records (F0000000.EXE, F0000001.EXE, ...) and
// nothing else.
void write_crowded_root_image(const std::filesystem::path& image, size_t files);

}  // namespace tavrin::test
