#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.h"
#include "controller/gamepad_poll.h"

namespace tavrin {

// What the controller setup dialog works out without a window.

// The map the dialog starts from: a copy of the entry's controller_map, in
// its order; an empty map when the field is absent or not an object.
Json controller_map_of(const Json& entry);

// A map made from the named genre preset, in the preset's order; an empty map
// for Custom (and for a name that is no preset).
Json preset_map(std::string_view name);

// The key choice a map holds for an input, as its row shows it: the stored
// text unchanged, NO_KEY when the input has none.
std::string key_choice_of(const Json& map, std::string_view input_key);

// The key chooser's row for a key choice; nothing for a text that is not one
// of DOSBOX_KEYS.
std::optional<size_t> key_choice_row(std::string_view key_choice);

// The input a poll detects: the first pressed one, in the poll's order.
std::optional<std::string_view> first_pressed(const ControllerPollResult& poll);

// The label an input is shown by; the key itself for one without a row.
std::string_view input_label(std::string_view input_key);

}  // namespace tavrin
