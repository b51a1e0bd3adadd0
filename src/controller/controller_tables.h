#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace tavrin {

// Stick threshold in a stick axis' signed 16-bit units, and trigger threshold
// in a trigger's 0-255 units; both comparisons are strict.
inline constexpr int AXIS_DEADZONE = 10000;
inline constexpr int TRIGGER_THRESHOLD = 50;

// One controller input: the key stored in controller maps, the label shown to
// the user and the binding written into mapper files (joystick 0 of DOSBox).
struct ControllerInput {
    std::string_view key;
    std::string_view label;
    std::string_view binding;
};

// The 22 inputs, in the order of the controller dialog's rows. The binding
// texts are an Xbox pad as Linux numbers it (kernel xpad, evdev), in SDL 1.2
// and SDL 2 alike: buttons A 0, B 1, X 2, Y 3, LB 4, RB 5, Back 6, Start 7;
// axes left X 0, left Y 1, left trigger 2, right X 3, right Y 4, right
// trigger 5; the D-pad hat 0. A trigger rests at its axis' negative end, so
// it is bound to the positive direction. A D-pad direction is a hat number,
// the only form DOSBox parses: up 1, right 2, down 4, left 8.
inline constexpr std::array<ControllerInput, 22> CTRL_INPUTS{{
    {"btn_a", "Button A", "stick_0 button 0"},           {"btn_b", "Button B", "stick_0 button 1"},
    {"btn_x", "Button X", "stick_0 button 2"},           {"btn_y", "Button Y", "stick_0 button 3"},
    {"btn_lb", "Left Bumper", "stick_0 button 4"},       {"btn_rb", "Right Bumper", "stick_0 button 5"},
    {"btn_lt", "Left Trigger", "stick_0 axis 2 1"},      {"btn_rt", "Right Trigger", "stick_0 axis 5 1"},
    {"btn_start", "Start", "stick_0 button 7"},          {"btn_select", "Back/Select", "stick_0 button 6"},
    {"btn_dp_up", "D-Pad Up", "stick_0 hat 0 1"},        {"btn_dp_down", "D-Pad Down", "stick_0 hat 0 4"},
    {"btn_dp_left", "D-Pad Left", "stick_0 hat 0 8"},    {"btn_dp_right", "D-Pad Right", "stick_0 hat 0 2"},
    {"ls_up", "Left Stick Up", "stick_0 axis 1 0"},      {"ls_down", "Left Stick Down", "stick_0 axis 1 1"},
    {"ls_left", "Left Stick Left", "stick_0 axis 0 0"},  {"ls_right", "Left Stick Right", "stick_0 axis 0 1"},
    {"rs_up", "Right Stick Up", "stick_0 axis 4 0"},     {"rs_down", "Right Stick Down", "stick_0 axis 4 1"},
    {"rs_left", "Right Stick Left", "stick_0 axis 3 0"}, {"rs_right", "Right Stick Right", "stick_0 axis 3 1"},
}};

// The place of an input key in CTRL_INPUTS; nothing for a key that is not
// one of the 22 inputs.
std::optional<size_t> input_index(std::string_view input_key);

// The binding text of an input key; nothing for a key that is not one of the
// 22 inputs.
std::optional<std::string_view> binding_for_input(std::string_view input_key);

// The twelve inputs read from XInput's 16-bit button word, with XInput's bit
// for each; the table order is the order a poll reports them in.
inline constexpr std::array<std::pair<std::string_view, std::uint16_t>, 12> _BTN_MASK{{
    {"btn_a", 0x1000},
    {"btn_b", 0x2000},
    {"btn_x", 0x4000},
    {"btn_y", 0x8000},
    {"btn_lb", 0x0100},
    {"btn_rb", 0x0200},
    {"btn_start", 0x0010},
    {"btn_select", 0x0020},
    {"btn_dp_up", 0x0001},
    {"btn_dp_down", 0x0002},
    {"btn_dp_left", 0x0004},
    {"btn_dp_right", 0x0008},
}};

// The key choice that stands for no key; never written into a mapper file.
inline constexpr std::string_view NO_KEY = "(none)";

// The key chooser's rows, in order: 60 DOSBox key events, then NO_KEY.
inline constexpr std::array<std::string_view, 61> DOSBOX_KEYS{
    "key_up",     "key_down",   "key_left",  "key_right", "key_lctrl",  "key_rctrl", "key_lalt",      "key_ralt",
    "key_lshift", "key_rshift", "key_space", "key_enter", "key_escape", "key_tab",   "key_backspace", "key_1",
    "key_2",      "key_3",      "key_4",     "key_5",     "key_6",      "key_7",     "key_8",         "key_9",
    "key_0",      "key_f1",     "key_f2",    "key_f3",    "key_f4",     "key_f5",    "key_a",         "key_b",
    "key_c",      "key_d",      "key_e",     "key_f",     "key_g",      "key_h",     "key_i",         "key_j",
    "key_k",      "key_l",      "key_m",     "key_n",     "key_o",      "key_p",     "key_q",         "key_r",
    "key_s",      "key_t",      "key_u",     "key_v",     "key_w",      "key_x",     "key_y",         "key_z",
    "key_comma",  "key_period", "key_slash", "key_minus", NO_KEY,
};

// The name DOSBox's mapper knows a key choice by: two of the choices carry
// names of their own in the chooser and in stored maps.
std::string_view dosbox_event_name(std::string_view key_choice);

using PresetPair = std::pair<std::string_view, std::string_view>;  // input key, key choice

struct GenrePreset {
    std::string_view name;
    std::span<const PresetPair> pairs;
};

namespace detail {
inline constexpr std::array<PresetPair, 16> FPS_PAIRS{{
    {"ls_up", "key_up"},
    {"ls_down", "key_down"},
    {"ls_left", "key_left"},
    {"ls_right", "key_right"},
    {"btn_a", "key_lctrl"},
    {"btn_b", "key_space"},
    {"btn_x", "key_lshift"},
    {"btn_y", "key_tab"},
    {"btn_lb", "key_comma"},
    {"btn_rb", "key_period"},
    {"btn_lt", "key_1"},
    {"btn_rt", "key_lctrl"},
    {"btn_dp_up", "key_w"},
    {"btn_dp_down", "key_s"},
    {"btn_dp_left", "key_a"},
    {"btn_dp_right", "key_d"},
}};
inline constexpr std::array<PresetPair, 12> PLATFORMER_PAIRS{{
    {"ls_left", "key_left"},
    {"ls_right", "key_right"},
    {"ls_up", "key_up"},
    {"ls_down", "key_down"},
    {"btn_a", "key_lalt"},
    {"btn_b", "key_lctrl"},
    {"btn_x", "key_space"},
    {"btn_y", "key_lshift"},
    {"btn_lb", "key_1"},
    {"btn_rb", "key_2"},
    {"btn_start", "key_enter"},
    {"btn_select", "key_escape"},
}};
}  // namespace detail

// The presets in the order of the dialog's buttons; a map made from one has
// its pairs in this order. Custom is the empty map.
inline constexpr std::array<GenrePreset, 3> GENRE_PRESETS{{
    {"FPS", detail::FPS_PAIRS},
    {"Platformer", detail::PLATFORMER_PAIRS},
    {"Custom", {}},
}};

// Mapper files shipped with DOSBox Staging, by a fragment of the game's id,
// relative to dosbox/resources/mapperfiles. Looked through in order: the
// first fragment whose file exists wins, so "descent" and "lba" stand before
// their sequels.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 19> BUNDLED_MAPS{{
    {"doom2_dos_win", "xbox/doom2.map"},
    {"doom_dos_win", "xbox/doom.map"},
    {"redneck", "xbox/redneck.map"},
    {"heretic", "xbox/heretic.map"},
    {"hexen", "xbox/hexen.map"},
    {"duke3d", "xbox/duke3d.map"},
    {"blood", "xbox/blood.map"},
    {"quake", "xbox/quake.map"},
    {"wolf3d", "xbox/wolf3d.map"},
    {"descent", "xbox/descent.map"},
    {"descent2", "xbox/descent2.map"},
    {"rott", "xbox/rott.map"},
    {"another", "xbox/another.map"},
    {"lba", "xbox/lba.map"},
    {"lba2", "xbox/lba2.map"},
    {"jazz", "xbox/jazz.map"},
    {"rayman", "xbox/rayman.map"},
    {"strife", "xbox/strife.map"},
    {"gta", "xbox/gta.map"},
}};

}  // namespace tavrin
