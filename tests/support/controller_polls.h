#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>

#include <SDL.h>

#include "controller/gamepad_poll.h"

namespace tavrin::test {

// A poll of a connected controller on which exactly the given inputs are
// pressed.
ControllerPollResult poll_pressing(std::initializer_list<std::string_view> pressed);

// SDL's button for each of the twelve inputs that are buttons.
inline const std::map<std::string_view, SDL_GameControllerButton, std::less<>> SDL_BUTTON_OF_INPUT{
    {"btn_a", SDL_CONTROLLER_BUTTON_A},
    {"btn_b", SDL_CONTROLLER_BUTTON_B},
    {"btn_x", SDL_CONTROLLER_BUTTON_X},
    {"btn_y", SDL_CONTROLLER_BUTTON_Y},
    {"btn_lb", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {"btn_rb", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {"btn_start", SDL_CONTROLLER_BUTTON_START},
    {"btn_select", SDL_CONTROLLER_BUTTON_BACK},
    {"btn_dp_up", SDL_CONTROLLER_BUTTON_DPAD_UP},
    {"btn_dp_down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {"btn_dp_left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {"btn_dp_right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

// SDL game controller mappings of three kinds of pad on Linux. An Xbox 360
// pad on the event device, as SDL's own database maps it:
inline constexpr std::string_view XBOX_MAPPING =
    "030000005e0400008e02000014010000,Xbox 360 Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,"
    "dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,lefttrigger:a2,leftx:a0,lefty:a1,"
    "rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:b2,y:b3,platform:Linux,";
// A DualShock 4 on an older Linux driver: face buttons, triggers and the
// right stick all numbered otherwise.
inline constexpr std::string_view DUALSHOCK_MAPPING =
    "030000004c050000c405000000010000,PS4 Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,"
    "dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,"
    "rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,x:b0,y:b3,platform:Linux,";
// A pad whose D-pad and triggers are buttons.
inline constexpr std::string_view DPAD_BUTTONS_MAPPING =
    "03000000c82d00000160000011010000,Button Pad,a:b1,b:b0,back:b10,dpdown:b14,dpleft:b15,dpright:b16,"
    "dpup:b13,leftshoulder:b4,lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,righttrigger:b7,rightx:a2,"
    "righty:a3,start:b11,x:b3,y:b2,";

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
