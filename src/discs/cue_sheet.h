#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {

// One FILE of a CUE sheet: the name as the sheet writes it, and the file it
// stands for beside the sheet.
struct CueFile {
    std::string written;
    // In the sheet's folder: the last component of the written name, in the
    // case the folder has it (exact case first). Sheets written elsewhere
    // carry whole paths and other cases; the track files lie beside the sheet.
    std::filesystem::path beside;
    bool exists = false;     // `beside` is a file in the sheet's folder
    bool has_data = false;   // one of its tracks is a data track (MODE...)
};

// The files of a CUE sheet in the order it names them; nothing when the file
// is not a sheet (too big, or no FILE with a TRACK).
std::optional<std::vector<CueFile>> read_cue_sheet(const std::filesystem::path& sheet);

// The sheet as DOSBox can mount it: DOSBox looks for a FILE as written, or
// from the sheet's folder (a backslash read as a slash), in the exact case.
// When a FILE it would not find lies beside the sheet (named in another
// case, or with a path from where the sheet was made), the copy names that
// file by its absolute path, and so every FILE found from the sheet's folder,
// since the copy lies elsewhere. Nothing when every FILE is found as written,
// or the file is not a sheet.
std::optional<std::string> cue_sheet_for_dosbox(const std::filesystem::path& sheet);

}  // namespace tavrin
