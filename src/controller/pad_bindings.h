#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "controller/controller_tables.h"

namespace tavrin {

// The binding text of each of the 22 inputs, in CTRL_INPUTS order: the raw
// button, axis direction or hat of joystick 0 that DOSBox sees for the
// input on one pad.
using PadBindings = std::array<std::string, CTRL_INPUTS.size()>;

// An Xbox pad as Linux numbers it (CTRL_INPUTS' own binding texts): for no
// pad at all, and for any input a pad's mapping lacks.
const PadBindings& xbox_pad_bindings();

// The bindings of a pad with this SDL game controller mapping
// ("GUID,name,a:b0,b:b1,...,lefttrigger:a2,..."): each input is bound to the
// raw number its element names; inputs the mapping lacks keep the Xbox
// layout. A trigger on an axis is always bound to the axis's positive
// direction, the one it moves to when pulled.
PadBindings pad_bindings_from_mapping(std::string_view mapping);

// The binding text of an input key; nothing for a key that is not one of
// the 22 inputs.
std::optional<std::string_view> binding_in(const PadBindings& bindings, std::string_view input_key);

}  // namespace tavrin
