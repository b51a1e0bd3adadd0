#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/dosbox_flavor.h"
#include "controller/pad_bindings.h"

namespace tavrin {

// One controller's state in XInput's shape: the 16-bit button word (XInput's
// bits), triggers 0-255, stick axes -32768..32767 with positive Y up.
struct GamepadState {
    std::uint16_t buttons = 0;
    std::uint8_t left_trigger = 0;
    std::uint8_t right_trigger = 0;
    std::int16_t left_x = 0;
    std::int16_t left_y = 0;
    std::int16_t right_x = 0;
    std::int16_t right_y = 0;
};

// All 22 inputs, pressed or not, in poll order: the button bits in _BTN_MASK
// order, then the two triggers, then the left and the right stick.
using ControllerPollResult = std::array<std::pair<std::string_view, bool>, 22>;

ControllerPollResult poll_result_from_state(const GamepadState& state);

// Polls game controller 0 through SDL's game controller API. Nothing when no
// controller is connected or SDL cannot be used. Quick enough for a UI-thread
// timer: it reads SDL's current state and never waits for input.
std::optional<ControllerPollResult> read_xinput();

// A game controller as SDL knows it: its name, its GUID and SDL's game
// controller mapping of it (empty when SDL has none).
struct ConnectedPad {
    std::string name;
    std::string guid;
    std::string mapping;
};

// The pad DOSBox will see as joystick 0 (the first game controller), with
// the mapping that names its inputs by the numbers the given DOSBox reads:
// Staging uses SDL 2 with its default drivers, as this program does, while
// classic DOSBox reads the Linux event device through SDL 1.2, which numbers
// a pad the way SDL 2's Linux driver does. Nothing when no pad is connected.
// Waits for SDL's set-up, so it is for workers, never the UI thread.
std::optional<ConnectedPad> connected_pad(DosboxFlavor flavor);

// The bindings of a pad from its mapping; the Xbox layout for no pad.
PadBindings pad_bindings_of(const std::optional<ConnectedPad>& pad);

// The bindings of the pad connected now, for the given DOSBox.
PadBindings connected_pad_bindings(DosboxFlavor flavor);

// Connects SDL's virtual pad (32 buttons, 10 axes, 2 hats) that SDL knows by
// `mapping` ("GUID,name,a:b0,..."; the GUID is replaced by the virtual
// pad's own), for showing what a given pad would get without the pad.
// Gives the pad's device index; nothing when SDL cannot make it or the
// mapping is not one SDL reads.
std::optional<int> attach_virtual_pad(std::string_view mapping);

}  // namespace tavrin
