/*
 * Supplies controller input to tests, either as a poll result filled in by hand or through a
 * virtual SDL pad that read_xinput() can find.
 */
#include "support/controller_polls.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace tavrin::test {

ControllerPollResult poll_pressing(std::initializer_list<std::string_view> pressed) {
    // The empty state's poll supplies the input names; a name in `pressed` that it lacks has no
    // effect.
    ControllerPollResult poll = poll_result_from_state({});
    for (auto& [input, down] : poll) {
        down = std::find(pressed.begin(), pressed.end(), input) != pressed.end();
    }
    return poll;
}

VirtualGamepad::VirtualGamepad() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        return;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        return;
    }
    stick = SDL_JoystickOpen(index);
    pad = SDL_GameControllerOpen(index);
    // The program's first poll only starts SDL's set-up: wait until polls
    // see the pad.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition itself assigns `ready`, so it keeps the last attempt's outcome, whether a poll
    // saw the pad or the deadline passed.
    while (!(ready = pad != nullptr && read_xinput().has_value()) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
}

VirtualGamepad::~VirtualGamepad() {
    // Both handles go before the device behind them is detached.
    if (pad != nullptr) {
        SDL_GameControllerClose(pad);
    }
    if (stick != nullptr) {
        SDL_JoystickClose(stick);
    }
    SDL_JoystickDetachVirtual(0);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace tavrin::test
