#include "discs/cue_sheet.h"

#include <algorithm>
#include <fstream>
#include <utility>
#include <system_error>

#include "common/text.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// A CUE sheet is a few lines; anything bigger is not one.
constexpr uintmax_t MAX_CUE_BYTES = 1 << 20;

// The file name at the start of a FILE line's rest (a quoted text or one
// word), and where the rest goes on after it.
std::pair<std::string, size_t> cue_file_name(const std::string& rest) {
    const size_t start = rest.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return {{}, rest.size()};
    }
    if (rest[start] == '"') {
        const size_t end = rest.find('"', start + 1);
        return end == std::string::npos ? std::make_pair(std::string{}, rest.size())
                                         : std::make_pair(rest.substr(start + 1, end - start - 1), end + 1);
    }
    const size_t end = std::min(rest.find_first_of(" \t\r", start), rest.size());
    return {rest.substr(start, end - start), end};
}

struct CueLine {
    std::string keyword;  // upper-case
    std::string rest;     // after the keyword
};

CueLine split_line(const std::string& line) {
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos) {
        return {};
    }
    const size_t word_end = line.find_first_of(" \t\r", start);
    return {ascii_upper(line.substr(start, word_end - start)),
            word_end == std::string::npos ? std::string{} : line.substr(word_end)};
}

bool is_sheet_size(const fs::path& sheet) {
    std::error_code ec;
    return fs::is_regular_file(sheet, ec) && fs::file_size(sheet, ec) <= MAX_CUE_BYTES && !ec;
}

// The file DOSBox opens for a FILE of a sheet in `folder`: the name as
// written (from its working folder, which is ours), or from the sheet's
// folder; a backslash is read as a slash on the second try.
enum class DosboxOpens { AsWritten, FromSheetFolder, Nothing };

DosboxOpens dosbox_opens(const fs::path& folder, std::string written, fs::path& opened) {
    std::error_code ec;
    for (int pass = 0; pass < 2; ++pass) {
        if (fs::exists(written, ec)) {
            return DosboxOpens::AsWritten;
        }
        if (fs::exists(folder / written, ec)) {
            opened = folder / written;
            return DosboxOpens::FromSheetFolder;
        }
        std::replace(written.begin(), written.end(), '\\', '/');
    }
    return DosboxOpens::Nothing;
}

// The file of that name in `folder`: the exact name when it is there,
// otherwise the first whose name differs only in the case of A-Z.
fs::path file_beside(const fs::path& folder, const std::string& name, bool& exists) {
    std::error_code ec;
    const fs::path exact = folder / name;
    exists = fs::is_regular_file(exact, ec);
    if (exists) {
        return exact;
    }
    const std::string wanted = ascii_lower(name);
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (ascii_lower(it->path().filename().string()) == wanted && it->is_regular_file(type_ec)) {
            exists = true;
            return it->path();
        }
    }
    return exact;
}

}  // namespace

std::optional<std::vector<CueFile>> read_cue_sheet(const fs::path& sheet) {
    if (!is_sheet_size(sheet)) {
        return std::nullopt;
    }
    std::ifstream in(sheet, std::ios::binary);
    std::vector<CueFile> files;
    bool any_track = false;
    std::string line;
    while (std::getline(in, line)) {
        const CueLine cue = split_line(line);
        if (cue.keyword == "FILE") {
            const std::string written = cue_file_name(cue.rest).first;
            if (written.empty()) {
                continue;
            }
            const size_t slash = written.find_last_of("/\\");
            const std::string name = written.substr(slash == std::string::npos ? 0 : slash + 1);
            CueFile file{written, {}, false, false};
            if (!name.empty()) {
                file.beside = file_beside(sheet.parent_path(), name, file.exists);
            }
            files.push_back(std::move(file));
        } else if (cue.keyword == "TRACK" && !files.empty()) {
            any_track = true;
            if (contains(ascii_upper(cue.rest), "MODE")) {
                files.back().has_data = true;
            }
        }
    }
    if (!any_track) {
        return std::nullopt;
    }
    return files;
}

std::optional<std::string> cue_sheet_for_dosbox(const fs::path& sheet) {
    const std::optional<std::vector<CueFile>> files = read_cue_sheet(sheet);
    if (!files) {
        return std::nullopt;
    }
    // The copy lies elsewhere: once one FILE is mended, every FILE DOSBox
    // would find from the sheet's folder is named by its path too.
    bool mended = false;
    std::vector<std::optional<std::string>> named_by_path;
    for (const CueFile& file : *files) {
        fs::path opened;
        std::optional<std::string> path;
        bool lost = false;
        switch (dosbox_opens(sheet.parent_path(), file.written, opened)) {
            case DosboxOpens::AsWritten:
                break;
            case DosboxOpens::FromSheetFolder:
                path = fs::absolute(opened).string();
                break;
            case DosboxOpens::Nothing:
                if (file.exists) {
                    path = fs::absolute(file.beside).string();
                    lost = true;
                }
                break;
        }
        // A quote in the path would end the name early: such a line stays.
        if (path && path->find('"') != std::string::npos) {
            path.reset();
        }
        mended = mended || (lost && path);
        named_by_path.push_back(std::move(path));
    }
    if (!mended) {
        return std::nullopt;
    }
    std::ifstream in(sheet, std::ios::binary);
    std::string text;
    size_t next_file = 0;
    std::string line;
    while (std::getline(in, line)) {
        const CueLine cue = split_line(line);
        const auto [written, after] = cue_file_name(cue.rest);
        // The sheet changed since it was read: what is left stays as it is.
        if (cue.keyword == "FILE" && !written.empty() && next_file < named_by_path.size()) {
            if (const std::optional<std::string>& path = named_by_path[next_file++]) {
                line = "FILE \"" + *path + "\"" + cue.rest.substr(after);
            }
        }
        text += line + '\n';
    }
    return text;
}

}  // namespace tavrin
