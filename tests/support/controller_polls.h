#pragma once

#include <initializer_list>
#include <string_view>

#include <SDL.h>

#include "controller/gamepad_poll.h"

namespace tavrin::test {

// A poll of a connected controller on which exactly the given inputs are
// pressed.
ControllerPollResult poll_pressing(std::initializer_list<std::string_view> pressed);

// SDL's virtual game controller standing in for a gamepad on controller 0:
// no hardware needed. Once constructed, polls see it; `ready` says whether
// they did within ten seconds.
class VirtualGamepad {
public:
    VirtualGamepad();
    ~VirtualGamepad();
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    bool ready = false;
    SDL_Joystick* stick = nullptr;
    SDL_GameController* pad = nullptr;
};

}  // namespace tavrin::test
