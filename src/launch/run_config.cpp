#include "launch/run_config.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "discs/cue_sheet.h"
#include "common/game_values.h"
#include "common/text.h"
#include "launch/launch_command.h"

namespace tavrin {

namespace fs = std::filesystem;

namespace {

// A value that would end its line and start a setting of its own.
bool fits_one_line(const std::string& value) { return value.find_first_of("\r\n") == std::string::npos; }

// The most cycles DOSBox Staging's own cycles settings take. Far larger
// counts overflow in the emulators' parsing; one past what an int holds ends
// Staging at start.
constexpr int MOST_CYCLES = 2'000'000;

// A whole number of plain digits from 1 to `most`.
bool is_count(std::string_view token, int most) {
    if (token.empty() || !std::all_of(token.begin(), token.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size() && value >= 1 && value <= most;
}

bool is_percent(std::string_view token) {
    return token.size() >= 2 && token.back() == '%' && is_count(token.substr(0, token.size() - 1), 100);
}

// DOSBox splits the setting at blanks only; a tab stays inside a part.
std::vector<std::string_view> blank_separated(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
        const size_t end = std::min(text.find(' ', at), text.size());
        parts.push_back(text.substr(at, end - at));
        at = end;
    }
    return parts;
}

// The parts after "max" or "auto". Both emulators take them in any order;
// "auto" also takes its real-mode count and the word max.
bool valid_cycles_options(const std::vector<std::string_view>& parts, bool after_auto) {
    bool count = false, max = false, percent = false, limit = false;
    const auto first = [](bool& seen) { return !std::exchange(seen, true); };
    for (size_t i = 1; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        bool fits = false;
        if (part == "limit") {
            fits = first(limit) && ++i < parts.size() && is_count(parts[i], MOST_CYCLES);
        } else if (is_percent(part)) {
            fits = first(percent);
        } else if (after_auto && part == "max") {
            fits = first(max);
        } else if (after_auto && is_count(part, MOST_CYCLES)) {
            fits = first(count);
        }
        if (!fits) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> dosbox_cycles_setting(std::string_view cycles_text) {
    constexpr std::string_view white = " \t\r\n\f\v";
    const size_t begin = cycles_text.find_first_not_of(white);
    if (begin == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view text = cycles_text.substr(begin, cycles_text.find_last_not_of(white) + 1 - begin);
    const std::vector<std::string_view> parts = blank_separated(text);
    const std::string_view kind = parts.front();
    bool valid = false;
    if (kind == "fixed") {
        valid = parts.size() == 2 && is_count(parts[1], MOST_CYCLES);
    } else if (kind == "max" || kind == "auto") {
        valid = valid_cycles_options(parts, kind == "auto");
    } else {
        valid = parts.size() == 1 && is_count(kind, MOST_CYCLES);
    }
    return valid ? std::optional<std::string>(text) : std::nullopt;
}

std::string run_conf_text(const Json& entry, DosboxFlavor flavor, const std::optional<fs::path>& mapper_file,
                          const std::optional<fs::path>& captures_folder) {
    int memsize = snap_memsize(entry_memsize(entry));
    if (flavor == DosboxFlavor::Classic) {
        memsize = std::min(memsize, CLASSIC_MAX_MEMSIZE);
    }
    const auto on_off = [](bool on) { return on ? "true" : "false"; };
    const bool captures = captures_folder && fits_one_line(captures_folder->string());
    const std::string captures_path = captures ? fs::absolute(*captures_folder).string() : std::string();
    std::string text;
    text += "[dosbox]\nmemsize=" + std::to_string(memsize) + "\n";
    // Classic DOSBox names the captures' folder in [dosbox], Staging in a
    // section of its own.
    if (captures && flavor == DosboxFlavor::Classic) {
        text += "captures=" + captures_path + "\n";
    }
    text += std::string("[dos]\nxms=") + on_off(entry_bool(entry, "xms", true)) + "\n";
    text += std::string("ems=") + on_off(entry_bool(entry, "ems", true)) + "\n";
    // Both emulators read the whole cycles grammar from "cycles=".
    if (const std::optional<std::string> cycles = dosbox_cycles_setting(entry_cycles(entry))) {
        text += "[cpu]\ncycles=" + *cycles + "\n";
    }
    // Settings the emulators name differently: the mouse is not captured when
    // the window is clicked, and the PC speaker sounds in its usual model.
    std::string sdl = flavor == DosboxFlavor::Classic ? "autolock=false\n" : "";
    if (mapper_file && fits_one_line(mapper_file->string())) {
        sdl += "mapperfile=" + fs::absolute(*mapper_file).string() + "\n";
    }
    if (!sdl.empty()) {
        text += "[sdl]\n" + sdl;
    }
    if (flavor == DosboxFlavor::Staging) {
        if (captures) {
            text += "[capture]\ncapture_dir=" + captures_path + "\n";
        }
        text += "[mouse]\nmouse_capture=seamless\n[speaker]\npcspeaker=impulse\n";
    } else {
        text += "[speaker]\npcspeaker=true\n";
    }
    return text;
}

std::vector<std::string> with_run_conf(std::vector<std::string> cmd, const fs::path& run_conf) {
    const auto conf = std::find(cmd.begin(), cmd.end(), "-conf");
    const auto at = conf == cmd.end() || conf + 1 == cmd.end() ? cmd.end() : conf + 2;
    cmd.insert(at, {"-conf", run_conf.string()});
    return cmd;
}

RunConfFile::RunConfFile(const fs::path& folder, const std::string& text) : file_(folder, "run-", ".conf", text) {}

RunDiscSheets::RunDiscSheets(const fs::path& folder, const Json& entry)
    : isos_(entry_string_list(entry, "cd_isos")), mounted_(isos_) {
    for (std::string& image : mounted_) {
        if (ascii_lower(fs::path(image).extension().string()) != ".cue") {
            continue;
        }
        if (const std::optional<std::string> mended = cue_sheet_for_dosbox(image)) {
            auto copy = std::make_unique<HeldFile>(folder, "disc-", ".cue", *mended);
            if (!copy->path().empty()) {
                image = copy->path().string();
                copies_.push_back(std::move(copy));
            }
        }
    }
}

std::vector<std::string> RunDiscSheets::mounted_in(std::vector<std::string> cmd) const {
    if (copies_.empty()) {
        return cmd;
    }
    std::replace(cmd.begin(), cmd.end(), make_imgmount(isos_), make_imgmount(mounted_));
    return cmd;
}

}  // namespace tavrin
