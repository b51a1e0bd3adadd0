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

// A silent CD audio track of `seconds` (raw 16-bit stereo samples at
// 44.1 kHz, whole 2352-byte sectors), as the audio track of a BIN/CUE set.
void write_silent_audio_track(const std::filesystem::path& bin, unsigned seconds);

// A CUE sheet for a data track in `data_file` (raw 2352-byte sectors) and,
// when `audio_file` is given, a second, audio track in it; the names are
// written into the sheet as given.
void write_cue_sheet(const std::filesystem::path& sheet, const std::string& data_file,
                     const std::string& audio_file = {});

// Images written block by block, in layouts no mastering tool writes. Both
// are sparse: what is not written reads as zeros.

// A root holding `folders` folder records whose extents start one block
// apart over one region of `folders` directory blocks, each folder claiming
// the region's length: neighbouring folders share all their blocks but one.
// Each block of the region holds the records of 19 data files and of one
// program, P{block}.EXE. The image is `image_bytes` long. Gives the
// programs it holds, as the scan of a disc lists them (each block read once,
// for the first folder: \D0000\P0000.EXE, ...).
std::vector<std::string> write_overlapping_folders_image(const std::filesystem::path& image, int folders,
                                                         uintmax_t image_bytes);

// A root holding `files` file records (F0000000.EXE, F0000001.EXE, ...) and
// nothing else.
void write_crowded_root_image(const std::filesystem::path& image, size_t files);

}  // namespace tavrin::test
