#include "controller/gamepad_poll.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "controller/controller_tables.h"

namespace tavrin {

namespace {

// SDL's buttons for XInput's bits.
constexpr std::pair<SDL_GameControllerButton, std::uint16_t> SDL_BUTTON_BITS[] = {
    {SDL_CONTROLLER_BUTTON_A, 0x1000},
    {SDL_CONTROLLER_BUTTON_B, 0x2000},
    {SDL_CONTROLLER_BUTTON_X, 0x4000},
    {SDL_CONTROLLER_BUTTON_Y, 0x8000},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
    {SDL_CONTROLLER_BUTTON_START, 0x0010},
    {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
};

// SDL's trigger runs 0..32767, XInput's 0..255.
std::uint8_t trigger_of(Sint16 value) { return static_cast<std::uint8_t>(std::max<int>(value, 0) * 255 / 32767); }

// SDL's Y axis grows downwards, XInput's upwards.
std::int16_t up_positive(Sint16 value) { return static_cast<std::int16_t>(std::min(32767, -static_cast<int>(value))); }

// Setting up SDL's controller support takes tens of milliseconds (it scans
// the devices), so it runs on a thread of its own; until it is done, polls
// find no controller.
class SdlControllers {
public:
    SdlControllers() {
        std::thread([this] {
            // SDL would turn SIGINT and SIGTERM into a quit event that
            // nothing here reads, and the program would no longer end on
            // them (Ctrl+C, kill, a logout).
            SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
            ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
            // SDL frees its per-thread data only for threads it made itself.
            SDL_TLSCleanup();
        }).detach();
    }

    std::optional<GamepadState> state() {
        if (!ready_) {
            return std::nullopt;
        }
        SDL_GameControllerUpdate();
        if (controller_ != nullptr && !SDL_GameControllerGetAttached(controller_)) {
            SDL_GameControllerClose(controller_);
            controller_ = nullptr;
        }
        if (controller_ == nullptr) {
            controller_ = open_first();
            if (controller_ == nullptr) {
                return std::nullopt;
            }
        }
        GamepadState s;
        for (const auto& [button, bit] : SDL_BUTTON_BITS) {
            if (SDL_GameControllerGetButton(controller_, button) != 0) {
                s.buttons |= bit;
            }
        }
        s.left_trigger = trigger_of(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        s.right_trigger = trigger_of(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
        s.left_x = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTX);
        s.left_y = up_positive(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_LEFTY));
        s.right_x = SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTX);
        s.right_y = up_positive(SDL_GameControllerGetAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTY));
        return s;
    }

private:
    static SDL_GameController* open_first() {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_IsGameController(i)) {
                return SDL_GameControllerOpen(i);
            }
        }
        return nullptr;
    }

    std::atomic<bool> ready_ = false;
    SDL_GameController* controller_ = nullptr;
};

}  // namespace

ControllerPollResult poll_result_from_state(const GamepadState& s) {
    ControllerPollResult result{};
    size_t i = 0;
    for (const auto& [input, bit] : _BTN_MASK) {
        result[i++] = {input, (s.buttons & bit) != 0};
    }
    result[i++] = {"btn_lt", s.left_trigger > TRIGGER_THRESHOLD};
    result[i++] = {"btn_rt", s.right_trigger > TRIGGER_THRESHOLD};
    struct Stick {
        std::string_view up, down, left, right;
        int x, y;
    };
    for (const Stick& stick : {Stick{"ls_up", "ls_down", "ls_left", "ls_right", s.left_x, s.left_y},
                               Stick{"rs_up", "rs_down", "rs_left", "rs_right", s.right_x, s.right_y}}) {
        result[i++] = {stick.up, stick.y > AXIS_DEADZONE};
        result[i++] = {stick.down, stick.y < -AXIS_DEADZONE};
        result[i++] = {stick.left, stick.x < -AXIS_DEADZONE};
        result[i++] = {stick.right, stick.x > AXIS_DEADZONE};
    }
    return result;
}

std::optional<ControllerPollResult> read_xinput() {
    // SDL is set up from the first poll on and kept for the program's run;
    // polls come from the UI thread only.
    static SdlControllers controllers;
    const std::optional<GamepadState> state = controllers.state();
    if (!state) {
        return std::nullopt;
    }
    return poll_result_from_state(*state);
}

}  // namespace tavrin
