#include "launch/run_config.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "discs/cue_sheet.h"
#include "common/game_values.h"
#include "common/text.h"
#include "launch/dosbox_known_settings.h"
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

// One block per section, in the order the sections first come.
std::string configuration_text(const DosboxSettings& settings) {
    std::vector<std::string> sections;
    for (const DosboxSetting& s : settings) {
        if (std::find(sections.begin(), sections.end(), s.section) == sections.end()) {
            sections.push_back(s.section);
        }
    }
    std::string text;
    for (const std::string& section : sections) {
        text += "[" + section + "]\n";
        for (const DosboxSetting& s : settings) {
            if (s.section == section) {
                text += s.key + "=" + s.value + "\n";
            }
        }
    }
    return text;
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

RunConf compose_run_conf(const Json& entry, DosboxFlavor flavor, const std::optional<fs::path>& mapper_file,
                         const RunOptions& options) {
    int memsize = snap_memsize(entry_memsize(entry));
    if (flavor == DosboxFlavor::Classic) {
        memsize = std::min(memsize, CLASSIC_MAX_MEMSIZE);
    }
    const auto on_off = [](bool on) { return on ? "true" : "false"; };
    DosboxSettings own;
    own.push_back({"dosbox", "memsize", std::to_string(memsize)});
    own.push_back({"dos", "xms", on_off(entry_bool(entry, "xms", true))});
    own.push_back({"dos", "ems", on_off(entry_bool(entry, "ems", true))});
    // Both emulators read the whole cycles grammar from "cycles=".
    if (const std::optional<std::string> cycles = dosbox_cycles_setting(entry_cycles(entry))) {
        own.push_back({"cpu", "cycles", *cycles});
    }
    // Settings the emulators name differently: the mouse is not captured when
    // the window is clicked, and the PC speaker sounds in its usual model.
    // The game's own settings may say otherwise.
    DosboxSettings settings = own;
    if (flavor == DosboxFlavor::Classic) {
        settings.push_back({"sdl", "autolock", "false"});
    }
    if (mapper_file && fits_one_line(mapper_file->string())) {
        own.push_back({"sdl", "mapperfile", fs::absolute(*mapper_file).string()});
        settings.push_back(own.back());
    }
    // Classic DOSBox names the captures' folder in [dosbox], Staging in a
    // section of its own.
    if (options.captures_folder && fits_one_line(options.captures_folder->string())) {
        const std::string folder = fs::absolute(*options.captures_folder).string();
        own.push_back(flavor == DosboxFlavor::Classic ? DosboxSetting{"dosbox", "captures", folder}
                                                      : DosboxSetting{"capture", "capture_dir", folder});
        settings.push_back(own.back());
    }
    if (flavor == DosboxFlavor::Staging) {
        settings.push_back({"mouse", "mouse_capture", "seamless"});
        settings.push_back({"speaker", "pcspeaker", "impulse"});
    } else {
        settings.push_back({"speaker", "pcspeaker", "true"});
    }

    RunConf conf;
    std::string midi_device;
    for (const DosboxSetting& game : entry_dosbox_settings(entry)) {
        const auto leave_out = [&](std::string why) { conf.left_out.push_back({game, std::move(why)}); };
        // Only keys the emulator knows are written, so only the value can
        // break out of its line.
        if (!fits_one_line(game.value)) {
            leave_out("a value of more than one line");
        } else if (names_host_place(game)) {
            leave_out("names a file, folder, device or port of this computer");
        } else if (has_entry_field(game) || (game.section == "cpu" && game.key.starts_with("cpu_cycles"))) {
            leave_out("set by the game's own field");
        } else if (const std::optional<DosboxSetting> known = setting_for_flavor(game, flavor)) {
            if (known->section == "midi" && known->key == "mididevice") {
                midi_device = ascii_lower(known->value);
            }
            set_dosbox_setting(settings, *known);
        } else {
            leave_out(std::string("not a setting of ") +
                      (flavor == DosboxFlavor::Staging ? "DOSBox Staging" : "classic DOSBox"));
        }
    }
    for (const DosboxSetting& field : own) {
        set_dosbox_setting(settings, field);
    }
    if (options.fullscreen) {
        set_dosbox_setting(settings, {"sdl", "fullscreen", "true"});
    }
    // Staging plays General MIDI itself, with a SoundFont; a game that chose
    // another device (an MT-32, none) keeps it.
    const bool midi_chosen = !midi_device.empty() && midi_device != "auto" && midi_device != "default" &&
                             midi_device != "fluidsynth";
    if (flavor == DosboxFlavor::Staging && options.soundfont && fits_one_line(options.soundfont->string()) &&
        !midi_chosen) {
        set_dosbox_setting(settings, {"midi", "mididevice", "fluidsynth"});
        set_dosbox_setting(settings, {"fluidsynth", "soundfont", options.soundfont->string()});
    }

    conf.text = configuration_text(settings);
    return conf;
}

std::optional<fs::path> find_soundfont(const std::string& chosen, const std::vector<fs::path>& usual) {
    std::error_code ec;
    if (!chosen.empty() && fs::is_regular_file(chosen, ec)) {
        return fs::path(chosen);
    }
    for (const fs::path& file : usual) {
        if (fs::is_regular_file(file, ec)) {
            return file;
        }
    }
    return std::nullopt;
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
