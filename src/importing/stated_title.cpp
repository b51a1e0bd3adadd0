/*
 * Looks for a game's title in the files that came with it. title_stated_in asks the js-dos bundle
 * first and turns to FILE_ID.DIZ only when that gives no title. Both files are read through
 * read_start, which caps their size, and both titles pass through single_spaced and the same
 * length limit. A missing, unreadable or malformed file simply yields no title.
 */
#include "importing/stated_title.h"

#include <fstream>
#include <iterator>

#include "common/json.h"
#include "detection/game_conf_files.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// A title is a line, not a paragraph.
constexpr size_t MOST_TITLE_CHARS = 60;
// Description files are small; a larger one is read no further.
constexpr std::streamsize MOST_READ_BYTES = 64 * 1024;

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_alnum(char c) { return is_ascii_letter(c) || (c >= '0' && c <= '9'); }

// A file that cannot be opened leaves gcount at 0 and gives an empty text, in which neither reader
// finds a title. A bundle longer than the limit is cut off, so it no longer parses.
std::string read_start(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text(static_cast<size_t>(MOST_READ_BYTES), '\0');
    in.read(text.data(), MOST_READ_BYTES);
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

// Blanks folded into one, none at the ends.
std::string single_spaced(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            // A blank is added only after a non-blank, which drops those at the start and leaves
            // at most one at the end: "  A \t B " becomes "A B ", then "A B".
            if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    return out;
}

std::optional<std::string> bundle_title(const fs::path& game_folder) {
    const std::optional<fs::path> file = find_case_insensitive(game_folder, ".jsdos/jsdos.json");
    if (!file) {
        return std::nullopt;
    }
    const Json bundle = Json::parse(read_start(*file), nullptr, false);
    // The order matters: operator[] on a const object requires that the key exists.
    if (!bundle.is_object() || !bundle.contains("title") || !bundle["title"].is_string()) {
        return std::nullopt;
    }
    const std::string title = single_spaced(bundle["title"].get<std::string>());
    // The length is counted in bytes: 60 pass, 61 do not. Line breaks are looked for here because
    // single_spaced leaves them in.
    if (title.empty() || title.size() > MOST_TITLE_CHARS || title.find_first_of("\r\n") != std::string::npos) {
        return std::nullopt;
    }
    return title;
}

std::optional<fs::path> diz_file(const fs::path& game_folder) {
    if (std::optional<fs::path> here = find_case_insensitive(game_folder, "FILE_ID.DIZ")) {
        return here;
    }
    // An archive that holds one folder with the game in it.
    std::optional<fs::path> only;
    std::error_code ec;
    for (const fs::directory_entry& item : fs::directory_iterator(game_folder, ec)) {
        std::error_code item_ec;
        // A file, or a second item of any kind, means that the folder does not hold just one
        // folder.
        if (only || !item.is_directory(item_ec)) {
            return std::nullopt;
        }
        only = item.path();
    }
    return only ? find_case_insensitive(*only, "FILE_ID.DIZ") : std::nullopt;
}

}  // namespace

std::optional<std::string> diz_title(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Only ASCII letters count, so a line drawn in other characters is passed over too. The
        // first line with two letters decides the result: if it is refused below, later lines are
        // not tried.
        if (std::count_if(line.begin(), line.end(), is_ascii_letter) < 2) {
            continue;  // blank, or decoration alone
        }
        // 0x1a is the end-of-file mark of DOS text files. It and the '\r' of a DOS line end would
        // otherwise fail the control character test below.
        while (!line.empty() && (line.back() == '\r' || line.back() == 0x1a)) {
            line.remove_suffix(1);
        }
        // Drawn in the DOS character set, or with control characters: no text to take.
        for (const char c : line) {
            if (static_cast<unsigned char>(c) >= 0x7f || (static_cast<unsigned char>(c) < 0x20 && c != '\t')) {
                return std::nullopt;
            }
        }
        std::string title = single_spaced(line);
        // The description that often follows the name on its line.
        for (const std::string_view dash : {" - ", " -- ", " | ", " ~ "}) {
            title = title.substr(0, title.find(dash));
        }
        // ')', '!' and '?' are spared because a title may end in them: "[ Foo (Demo) ]" becomes
        // "Foo (Demo)".
        const auto decoration = [](char c) { return !is_ascii_alnum(c) && c != ')' && c != '!' && c != '?'; };
        const size_t first = std::find_if_not(title.begin(), title.end(), decoration) - title.begin();
        title.erase(0, first);
        while (!title.empty() && decoration(title.back())) {
            title.pop_back();
        }
        // Checked after the trimming, so a long description does not count against a short name.
        // Nothing is left when the dash followed decoration alone, as in "** - Foo".
        if (title.empty() || title.size() > MOST_TITLE_CHARS) {
            return std::nullopt;
        }
        return title;
    }
    return std::nullopt;
}

std::optional<std::string> title_stated_in(const fs::path& game_folder) {
    if (std::optional<std::string> title = bundle_title(game_folder)) {
        return title;
    }
    const std::optional<fs::path> diz = diz_file(game_folder);
    return diz ? diz_title(read_start(*diz)) : std::nullopt;
}

}  // namespace tavrin
