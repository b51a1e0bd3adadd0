#pragma once

#include <filesystem>
#include <stop_token>

#include "common/paths.h"
#include "archives/extraction_error.h"

namespace tavrin {

// Unpacks a game archive into `dest` (which may already exist; members
// overwrite files of the same name). The archive's name decides the method:
// ZIP and tar (plain, gzip, bzip2 or xz) are read in process; 7z goes to the
// 7-Zip tool, RAR to the 7-Zip tool and then the unrar tool, each looked for
// in the tools folder of `paths` first and then on PATH. Nothing is written
// outside `dest`, and no link inside it is left leading out of it.
// Throws ExtractionError carrying the text for the user, also when `stop`
// is requested before the end (between members; a tool is killed).
void extract_archive(const std::filesystem::path& archive, const std::filesystem::path& dest, const Paths& paths,
                     std::stop_token stop = {});

// True when the file's name is one extract_archive can unpack.
bool is_archive_name(const std::filesystem::path& file);

}  // namespace tavrin
