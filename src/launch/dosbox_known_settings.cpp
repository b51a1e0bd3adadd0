/*
 * Holds the settings each DOSBox flavour knows and carries a setting from one flavour's names to
 * the other's. A setting is first looked up in RENAMED, under either flavour's name; a row that
 * matches decides the outcome alone, value included. Only a setting without a row is checked
 * against the flavour's own table, and it then passes unchanged or not at all. The tables are
 * constants and the functions keep no state, so calls may come in any order and from several
 * threads.
 */
#include "launch/dosbox_known_settings.h"

#include <algorithm>
#include <initializer_list>
#include <span>

#include "common/text.h"

namespace tavrin {

namespace {

// Neither member owns its text: the views point at string literals, and the list refers to an
// array that lives as long as the table it is written in.
struct KnownSection {
    std::string_view section;
    std::initializer_list<std::string_view> keys;
};

// Taken from each emulator's default configuration; a test compares them
// with what the installed emulators write.
const KnownSection CLASSIC[] = {
    {"sdl",
     {"fullscreen", "fulldouble", "fullresolution", "windowresolution", "output", "autolock", "sensitivity",
      "waitonerror", "priority", "mapperfile", "usescancodes"}},
    {"dosbox", {"language", "machine", "captures", "memsize"}},
    {"render", {"frameskip", "aspect", "scaler"}},
    {"cpu", {"core", "cputype", "cycles", "cycleup", "cycledown"}},
    {"mixer", {"nosound", "rate", "blocksize", "prebuffer"}},
    {"midi", {"mpu401", "mididevice", "midiconfig"}},
    {"sblaster", {"sbtype", "sbbase", "irq", "dma", "hdma", "sbmixer", "oplmode", "oplemu", "oplrate"}},
    {"gus", {"gus", "gusrate", "gusbase", "gusirq", "gusdma", "ultradir"}},
    {"speaker", {"pcspeaker", "pcrate", "tandy", "tandyrate", "disney"}},
    {"joystick", {"joysticktype", "timed", "autofire", "swap34", "buttonwrap"}},
    {"serial", {"serial1", "serial2", "serial3", "serial4"}},
    {"dos", {"xms", "ems", "umb", "keyboardlayout"}},
    {"ipx", {"ipx"}},
};

// The order of the sections, and of the keys inside each, is the order dosbox_known_settings hands
// out, so a key added here shows up at the same place in that list.
const KnownSection STAGING[] = {
    {"sdl",
     {"output", "texture_renderer", "display", "fullscreen", "fullresolution", "windowresolution", "window_position",
      "window_decorations", "window_titlebar", "transparency", "host_rate", "vsync", "vsync_skip", "presentation_mode",
      "waitonerror", "priority", "mute_when_inactive", "pause_when_inactive", "mapperfile", "screensaver"}},
    {"dosbox",
     {"language", "machine", "memsize", "mcb_fault_strategy", "vmemsize", "vmem_delay", "dos_rate", "vesa_modes",
      "vga_8dot_font", "vga_render_per_scanline", "speed_mods", "autoexec_section", "automount", "startup_verbosity",
      "allow_write_protected_files", "shell_config_shortcuts"}},
    {"render", {"glshader", "aspect", "integer_scaling", "viewport", "monochrome_palette", "cga_colors"}},
    {"composite", {"composite", "era", "hue", "saturation", "contrast", "brightness", "convergence"}},
    {"cpu", {"core", "cputype", "cpu_cycles", "cpu_cycles_protected", "cpu_throttle", "cycleup", "cycledown"}},
    {"voodoo", {"voodoo", "voodoo_memsize", "voodoo_threads", "voodoo_bilinear_filtering"}},
    {"capture", {"capture_dir", "default_image_capture_formats"}},
    {"mouse",
     {"mouse_capture", "mouse_middle_release", "mouse_multi_display_aware", "mouse_sensitivity", "mouse_raw_input",
      "dos_mouse_driver", "dos_mouse_immediate", "ps2_mouse_model", "com_mouse_model", "vmware_mouse",
      "virtualbox_mouse"}},
    {"mixer", {"nosound", "rate", "blocksize", "prebuffer", "negotiate", "compressor", "crossfeed", "reverb", "chorus"}},
    {"midi", {"mididevice", "midiconfig", "mpu401", "raw_midi_output"}},
    {"fluidsynth", {"soundfont", "fsynth_chorus", "fsynth_reverb", "fsynth_filter"}},
    {"sblaster",
     {"sbtype", "sbbase", "irq", "dma", "hdma", "sbmixer", "sbwarmup", "sb_filter", "sb_filter_always_on", "oplmode",
      "opl_fadeout", "opl_remove_dc_bias", "opl_filter", "cms", "cms_filter"}},
    {"gus", {"gus", "gusbase", "gusirq", "gusdma", "gus_filter", "ultradir"}},
    {"imfc", {"imfc", "imfc_base", "imfc_irq", "imfc_filter"}},
    {"innovation", {"sidmodel", "sidclock", "sidport", "6581filter", "8580filter", "innovation_filter"}},
    {"speaker",
     {"pcspeaker", "pcspeaker_filter", "tandy", "tandy_fadeout", "tandy_filter", "tandy_dac_filter", "lpt_dac",
      "lpt_dac_filter", "ps1audio", "ps1audio_filter", "ps1audio_dac_filter"}},
    {"reelmagic", {"reelmagic", "reelmagic_key", "reelmagic_fcode"}},
    {"joystick",
     {"joysticktype", "timed", "autofire", "swap34", "buttonwrap", "circularinput", "deadzone",
      "use_joy_calibration_hotkeys", "joy_x_calibration", "joy_y_calibration"}},
    {"serial", {"serial1", "serial2", "serial3", "serial4", "phonebookfile"}},
    {"dos",
     {"xms", "ems", "umb", "pcjr_memory_config", "ver", "locale_period", "country", "keyboardlayout",
      "expand_shell_variable", "shell_history_file", "setver_table_file", "file_locking"}},
    {"ipx", {"ipx"}},
    {"ethernet", {"ne2000", "nicbase", "nicirq", "macaddr", "tcp_port_forwards", "udp_port_forwards"}},
};

// The span refers to a constant table, so it stays valid for the whole run. Any flavour other than
// Staging gets the classic table.
std::span<const KnownSection> sections_of(DosboxFlavor flavor) {
    if (flavor == DosboxFlavor::Staging) {
        return STAGING;
    }
    return CLASSIC;
}

// A value spelt one way in classic DOSBox and another in Staging.
struct ValueName {
    // Both spellings must be in lower case here, because renamed_value lowers the value before it
    // compares.
    std::string_view classic;
    std::string_view staging;
};

// One thing the two emulators name differently; an empty list of values
// means the values are the same in both.
struct Renamed {
    // The two sides may be equal: pcspeaker has the same section and key in both flavours and is
    // listed only for its values.
    std::string_view classic_section, classic_key;
    std::string_view staging_section, staging_key;
    std::initializer_list<ValueName> values;
};

// setting_for_flavor stops at the first row that matches either side, so a second row for the same
// section and key would never be reached. A key that has the same name and values in both flavours
// needs no row.
const Renamed RENAMED[] = {
    {"speaker", "disney", "speaker", "lpt_dac", {{"true", "disney"}, {"false", "none"}}},
    {"sdl", "sensitivity", "mouse", "mouse_sensitivity", {}},
    {"speaker", "pcspeaker", "speaker", "pcspeaker", {{"true", "impulse"}, {"false", "none"}}},
    {"sdl", "autolock", "mouse", "mouse_capture", {{"true", "onclick"}, {"false", "seamless"}}},
};

// The value in the other emulator's spelling; nothing when it has none. The
// first name listed for a value is the one written.
std::optional<std::string> renamed_value(const Renamed& renamed, const std::string& value, DosboxFlavor to) {
    // With no list of values the text passes through untouched, its letter case included: a
    // sensitivity of "50" stays "50" in either direction.
    if (renamed.values.size() == 0) {
        return value;
    }
    const std::string lower = ascii_lower(value);
    for (const ValueName& name : renamed.values) {
        // Either spelling is accepted whatever the target, so a value already in the target's
        // spelling survives. For pcspeaker and Staging, "TRUE" and "impulse" both give "impulse";
        // for classic DOSBox both give "true".
        if (lower == name.classic || lower == name.staging) {
            return std::string(to == DosboxFlavor::Staging ? name.staging : name.classic);
        }
    }
    // The caller decides what an unlisted value means: it is kept under the flavour's own name and
    // drops the setting otherwise.
    return std::nullopt;
}

}  // namespace

// The pairs are views into the constant tables, so they may outlive the vector. A section's name
// is repeated for each of its keys.
std::vector<std::pair<std::string_view, std::string_view>> dosbox_known_settings(DosboxFlavor flavor) {
    std::vector<std::pair<std::string_view, std::string_view>> known;
    for (const KnownSection& section : sections_of(flavor)) {
        for (const std::string_view key : section.keys) {
            known.emplace_back(section.section, key);
        }
    }
    return known;
}

// Section and key must match together and exactly, letter case included: "mapperfile" is known in
// [sdl] but not in [dosbox], and "MapperFile" is known nowhere.
bool dosbox_knows(DosboxFlavor flavor, std::string_view section, std::string_view key) {
    const std::span<const KnownSection> sections = sections_of(flavor);
    return std::any_of(sections.begin(), sections.end(), [&](const KnownSection& s) {
        return s.section == section && std::find(s.keys.begin(), s.keys.end(), key) != s.keys.end();
    });
}

// For Staging, [sdl] autolock=true matches the autolock row on its classic side, "true" becomes
// "onclick", and the result is [mouse] mouse_capture=onclick. Asked for classic DOSBox, that
// result matches the same row on its other side and turns back into autolock=true.
std::optional<DosboxSetting> setting_for_flavor(const DosboxSetting& setting, DosboxFlavor flavor) {
    const bool to_staging = flavor == DosboxFlavor::Staging;
    for (const Renamed& renamed : RENAMED) {
        // Both sides are tested whatever the target is, since a setting may already carry the
        // target's name and still need its value translated.
        const bool is_classic = setting.section == renamed.classic_section && setting.key == renamed.classic_key;
        const bool is_staging = setting.section == renamed.staging_section && setting.key == renamed.staging_key;
        if (!is_classic && !is_staging) {
            continue;
        }
        std::optional<std::string> value = renamed_value(renamed, setting.value, flavor);
        // A value of the emulator's own spelling that the other one lacks
        // (Staging's lpt_dac=covox) stays as it is for that emulator.
        const bool own_name = to_staging ? is_staging : is_classic;
        if (!value && own_name) {
            value = setting.value;
        }
        // For classic DOSBox, lpt_dac=covox ends here: the name is not classic's own and the value
        // has no counterpart, so the whole setting is dropped rather than written as a disney
        // value that means something else.
        if (!value) {
            return std::nullopt;
        }
        // The names are taken from the target's side of the row, not from the setting, so both
        // directions and a setting already in place share this line.
        return DosboxSetting{std::string(to_staging ? renamed.staging_section : renamed.classic_section),
                             std::string(to_staging ? renamed.staging_key : renamed.classic_key), std::move(*value)};
    }
    // Reached only when no row matched. [cpu] core is in both tables and comes back as it is;
    // [gus] gusrate is in the classic table alone, so for Staging the answer is nothing.
    if (dosbox_knows(flavor, setting.section, setting.key)) {
        return setting;
    }
    return std::nullopt;
}

}  // namespace tavrin
