#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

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

// How the controller dialog polls: read_xinput in the program, a script in
// tests.
using ControllerPoll = std::function<std::optional<ControllerPollResult>()>;

}  // namespace tavrin
