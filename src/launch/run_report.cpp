/*
 * Checks a game's files, judges a finished run and picks the lines of its output worth showing.
 * run_went_wrong and last_words both walk the output line by line and share reports_error, so a
 * phrase added there changes the verdict as well as the lines quoted. The looser test in complains
 * only picks lines to show and does not make a run count as failed. No state is kept between
 * calls.
 */
#include "launch/run_report.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>

namespace tavrin {

namespace fs = std::filesystem;

namespace {

bool holds_any(const std::string& line, std::initializer_list<const char*> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const char* part) { return line.find(part) != std::string::npos; });
}

// What both emulators print when they end on an error, and what Staging
// prints when it keeps its window open because the program quit at once.
bool reports_error(const std::string& line) {
    // Matched with upper and lower case as printed, and anywhere in the line, so run_went_wrong
    // can pass lines with their time stamp still on.
    return holds_any(line, {"Exit to error", "Exit blocked because program quit"});
}

// A line that complains, in the words both emulators use.
bool complains(const std::string& line) {
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The line was put in lower case above, so words added here must be in lower case too or they
    // would not match.
    return holds_any(lower, {"error", "not found", "failed", "can't", "cannot", "unable", "doesn't exist", "illegal"});
}

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// Staging's "2027-01-04 15:45:58.299 | " in front of each line.
std::string without_time_stamp(const std::string& line) {
    const size_t bar = line.find(" | ");
    // A stamp is 23 characters long, so a bar far beyond that belongs to the message. The length
    // is tested before line[4] and line[7] are read.
    if (bar == std::string::npos || bar > 30 || line.size() < 10 || !is_digit(line[0]) || line[4] != '-' ||
        line[7] != '-') {
        return line;
    }
    return line.substr(bar + 3);
}

// With position 0, rfind tries only the start of the line and does not search the rest.
bool starts_with(const std::string& line, const char* start) { return line.rfind(start, 0) == 0; }

// Lines no user can act on: back traces ("12  0x55f9... sdl_main"), the
// sound system's complaints about devices a desktop may lack, banners.
bool is_noise(const std::string& line) {
    const size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos) {
        return true;
    }
    size_t after_number = text;
    while (after_number < line.size() && is_digit(line[after_number])) {
        ++after_number;
    }
    const size_t next = line.find_first_not_of(' ', after_number);
    // In "12  0x55f9" the number ends at 2 and the address starts at 4. The blank between them is
    // required, so a line that merely starts with an address is not taken for a back trace.
    if (after_number > text && next != std::string::npos && next > after_number && line.compare(next, 2, "0x") == 0) {
        return true;
    }
    // These are compared from the first character, so the time stamp must be off already, as
    // last_words sees to.
    for (const char* start : {"ALSA", "MIDI", "Copyright", "---"}) {
        if (starts_with(line, start)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> missing_game_files(const Json& entry) {
    const fs::path folder = entry_string(entry, "extracted_path");
    // With an error code the file checks do not throw; a folder that cannot be examined is
    // reported like one that is absent.
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
        return "The game's folder is not there (moved or deleted?):\n" + folder.string();
    }
    const std::string exe = entry_string(entry, "exe_path");
    // A disc game's program is not looked for in the game folder, and without an exe_path there is
    // nothing to look for, so the folder alone decides.
    if (is_disc_game(entry) || exe.empty()) {
        return std::nullopt;
    }
    if (!fs::is_regular_file(folder / exe, ec)) {
        return "The game's program " + exe + " is not in its folder:\n" + folder.string();
    }
    return std::nullopt;
}

bool run_went_wrong(const ProcessResult& run, std::chrono::milliseconds ran, const std::string& said) {
    // A run shorter than QUICK_END counts as gone wrong even when the process reports success.
    if (!run.succeeded() || ran < QUICK_END) {
        return true;
    }
    size_t at = 0;
    while (at < said.size()) {
        // A last line without a newline ends at the text's size; the step past it then ends the
        // loop.
        const size_t end = std::min(said.find('\n', at), said.size());
        if (reports_error(said.substr(at, end - at))) {
            return true;
        }
        at = end + 1;
    }
    return false;
}

std::vector<std::string> last_words(const std::string& said, size_t most) {
    std::vector<std::string> complaints;
    std::vector<std::string> errors;
    size_t at = 0;
    while (at < said.size()) {
        const size_t end = std::min(said.find('\n', at), said.size());
        std::string line = without_time_stamp(said.substr(at, end - at));
        at = end + 1;
        // This comes before the noise test so that a line of just "\r" becomes empty and is
        // dropped.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (is_noise(line)) {
            continue;
        }
        if (reports_error(line)) {
            errors.push_back(std::move(line));
        } else if (complains(line)) {
            complaints.push_back(std::move(line));
        }
    }
    // Complaints are shown only when no line reports an error outright.
    std::vector<std::string>& chosen = errors.empty() ? complaints : errors;
    if (chosen.size() > most) {
        // Drops from the front, so the latest lines stay, in their order; a `most` of 0 leaves
        // none.
        chosen.erase(chosen.begin(), chosen.end() - static_cast<std::ptrdiff_t>(most));
    }
    return chosen;
}

std::string run_length_text(std::chrono::milliseconds ran) {
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(ran).count();
    if (seconds < 1) {
        return "less than a second";
    }
    const auto count = [](long long n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    if (seconds < 60) {
        return count(seconds, "second");
    }
    const std::string minutes = count(seconds / 60, "minute");
    // 125900 ms is cut to 125 s and gives "2 minutes 5 seconds"; 120 s gives just "2 minutes".
    return seconds % 60 == 0 ? minutes : minutes + " " + count(seconds % 60, "second");
}

std::string file_tail(const fs::path& file, size_t most_bytes) {
    // Opened at its end, so that tellg gives the size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return {};
    }
    const std::streamoff size = in.tellg();
    // For 10000 bytes and a limit of 4096 reading starts at 5904, which may be in the middle of a
    // line; a file below the limit is read from 0.
    const std::streamoff from = std::max<std::streamoff>(0, size - static_cast<std::streamoff>(most_bytes));
    in.seekg(from);
    std::string text(static_cast<size_t>(size - from), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Cuts off the zero bytes left over when fewer bytes were read than asked for.
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

}  // namespace tavrin
