#include "common/dosbox_setting.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "common/text.h"

namespace tavrin {

namespace {

// The settings of both emulators that name host files, folders, devices or
// ports ([gus] ultradir is a DOS path and stays).
constexpr std::array<std::pair<std::string_view, std::string_view>, 13> HOST_SETTINGS = {{
    {"sdl", "mapperfile"},
    {"dosbox", "captures"},
    {"dosbox", "language"},
    {"capture", "capture_dir"},
    {"render", "glshader"},
    {"midi", "midiconfig"},
    {"fluidsynth", "soundfont"},
    {"mt32", "romdir"},
    {"serial", "phonebookfile"},
    {"dos", "shell_history_file"},
    {"dos", "setver_table_file"},
    {"ethernet", "tcp_port_forwards"},
    {"ethernet", "udp_port_forwards"},
}};

// The settings that have an entry field of their own.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> OWN_FIELDS = {{
    {"cpu", "cycles"},
    {"dosbox", "memsize"},
    {"dos", "xms"},
    {"dos", "ems"},
}};

template <size_t N>
bool listed(const std::array<std::pair<std::string_view, std::string_view>, N>& list, const DosboxSetting& s) {
    return std::find(list.begin(), list.end(), std::pair<std::string_view, std::string_view>(s.section, s.key)) !=
           list.end();
}

}  // namespace

bool has_entry_field(const DosboxSetting& setting) { return listed(OWN_FIELDS, setting); }

bool names_host_place(const DosboxSetting& setting) {
    if (listed(HOST_SETTINGS, setting)) {
        return true;
    }
    // A serial port may be a host device, file, modem or network link; only
    // the ports that lead nowhere stay.
    if (setting.section == "serial" && setting.key.starts_with("serial")) {
        const std::string mode = ascii_lower(setting.value.substr(0, setting.value.find(' ')));
        return mode != "disabled" && mode != "dummy" && mode != "mouse";
    }
    return false;
}


void set_dosbox_setting(DosboxSettings& settings, DosboxSetting setting) {
    const auto same = std::find_if(settings.begin(), settings.end(), [&](const DosboxSetting& s) {
        return s.section == setting.section && s.key == setting.key;
    });
    if (same == settings.end()) {
        settings.push_back(std::move(setting));
    } else {
        same->value = std::move(setting.value);
    }
}

}  // namespace tavrin
