/*
 * Answers the controller dialog's questions without any window: it reads or builds maps from input
 * to key, and searches the preset, key and input tables from front to back. It keeps no state, so
 * results depend on the arguments and those tables alone.
 */
#include "controller/controller_setup.h"

#include <algorithm>

#include "controller/controller_tables.h"

namespace tavrin {

Json controller_map_of(const Json& entry) {
    const auto it = entry.find("controller_map");
    return it != entry.end() && it->is_object() ? *it : Json::object();
}

Json preset_map(std::string_view name) {
    Json map = Json::object();
    for (const GenrePreset& preset : GENRE_PRESETS) {
        if (preset.name == name) {
            for (const auto& [input, key] : preset.pairs) {
                map[std::string(input)] = std::string(key);
            }
        }
    }
    return map;
}

// Looks the input up without adding it, so showing a row does not change the map.
std::string key_choice_of(const Json& map, std::string_view input_key) {
    const auto it = map.find(std::string(input_key));
    if (it == map.end()) {
        return std::string(NO_KEY);
    }
    // A hand-edited file may hold another kind of value: show it as written.
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::optional<size_t> key_choice_row(std::string_view key_choice) {
    const auto it = std::find(DOSBOX_KEYS.begin(), DOSBOX_KEYS.end(), key_choice);
    if (it == DOSBOX_KEYS.end()) {
        return std::nullopt;
    }
    // The position doubles as the row number because the key chooser adds its rows in the order of
    // DOSBOX_KEYS.
    return static_cast<size_t>(it - DOSBOX_KEYS.begin());
}

std::optional<std::string_view> first_pressed(const ControllerPollResult& poll) {
    // With two inputs held down, the one earlier in the poll is reported and the other ignored.
    for (const auto& [input, pressed] : poll) {
        if (pressed) {
            return input;
        }
    }
    return std::nullopt;
}

std::string_view input_label(std::string_view input_key) {
    for (const ControllerInput& input : CTRL_INPUTS) {
        if (input.key == input_key) {
            return input.label;
        }
    }
    // This view is the caller's own text and lives no longer than it.
    return input_key;
}

}  // namespace tavrin
