/*
 * Tests the controller poll in two layers: poll_result_from_state turns a plain GamepadState into
 * named inputs with no device involved, and read_xinput is run against a virtual SDL controller.
 * Both results go through pressed(), so the tests compare lists of held inputs in poll order. A
 * test that presses virtual inputs calls reset() first, since the stick keeps whatever was last
 * set on it.
 */
#include "controller/gamepad_poll.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "controller/controller_tables.h"
#include "support/controller_polls.h"

namespace tavrin {
namespace {

// Keeps the result's order, so comparing with a literal list checks the poll order too. An empty
// list means that nothing is held.
std::vector<std::string> pressed(const ControllerPollResult& result) {
    std::vector<std::string> keys;
    for (const auto& [key, down] : result) {
        if (down) {
            keys.emplace_back(key);
        }
    }
    return keys;
}

TEST(GamepadPoll, ReportsAll22InputsInPollOrder) {
    const ControllerPollResult result = poll_result_from_state({});
    const std::vector<std::string> order{
        "btn_a",     "btn_b",       "btn_x",       "btn_y",        "btn_lb",  "btn_rb",  "btn_start", "btn_select",
        "btn_dp_up", "btn_dp_down", "btn_dp_left", "btn_dp_right", "btn_lt",  "btn_rt",  "ls_up",     "ls_down",
        "ls_left",   "ls_right",    "rs_up",       "rs_down",      "rs_left", "rs_right"};
    // ASSERT ends the test on a size mismatch, so the loop below cannot index past the end of
    // result.
    ASSERT_EQ(result.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(result[i].first, order[i]);
        EXPECT_FALSE(result[i].second) << order[i];
    }
}

TEST(GamepadPoll, ThresholdsAreStrict) {
    struct Case {
        GamepadState state;
        std::vector<std::string> pressed;
    };
    // The cases sit on both sides of each limit: trigger 50 is released and 51 pressed, stick
    // 10000 is at rest and 10001 a direction. In a GamepadState positive Y is up, so left_y 10001
    // gives ls_up.
    const Case cases[] = {
        {{.left_trigger = 50, .right_trigger = 50}, {}},
        {{.left_trigger = 51, .right_trigger = 51}, {"btn_lt", "btn_rt"}},
        {{.left_x = 10000, .left_y = 10000, .right_x = -10000, .right_y = -10000}, {}},
        {{.left_x = 10001, .left_y = 10001, .right_x = -10001, .right_y = -10001},
         {"ls_up", "ls_right", "rs_down", "rs_left"}},
        {{.left_x = -10001, .left_y = -10001, .right_x = 10001, .right_y = 10001},
         {"ls_down", "ls_left", "rs_up", "rs_right"}},
        {{.buttons = 0x0001 | 0x0020 | 0x4000 | 0x00C0, .left_trigger = 255, .left_y = 32767},
         {"btn_x", "btn_select", "btn_dp_up", "btn_lt", "ls_up"}},  // stick clicks (0x40, 0x80) belong to no input
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pressed(poll_result_from_state(c.state)), c.pressed);
    }
}

// Polls in a fresh process, then SIGTERM once SDL is set up.
void terminate_after_sdl_setup() {
    // The result is dropped: the call is made for SDL's set-up, and the loop below allows for that
    // still being under way when the call returns.
    read_xinput();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    // The loop also ends at the deadline, so the state is asked again. Exit code 2 is no death by
    // SIGTERM, so the test then fails.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        std::fprintf(stderr, "SDL was not set up\n");
        std::exit(2);
    }
    // SDL can install a SIGTERM handler that turns the signal into a quit event. With one in place
    // raise() would return, and the exit(0) below would end the process normally, which
    // KilledBySignal rejects.
    std::raise(SIGTERM);
    std::exit(0);
}

TEST(GamepadPoll, ProgramStillEndsOnSigtermOnceSdlIsSetUp) {
    // A process of its own, started afresh: SDL is set up once per process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(terminate_after_sdl_setup(), testing::KilledBySignal(SIGTERM), "");
}

// SDL's virtual controller stands in for a gamepad: no hardware needed.
class VirtualGamepad : public ::testing::Test {
protected:
    test::VirtualGamepad gamepad;
    // References to the helper's own pointers: a test that closes a handle and nulls it here nulls
    // it in the helper as well.
    SDL_Joystick*& stick = gamepad.stick;
    SDL_GameController*& pad = gamepad.pad;

    // A fatal failure in SetUp keeps the test body from running with no pad.
    void SetUp() override { ASSERT_TRUE(gamepad.ready) << SDL_GetError(); }

    // Puts every button and axis at rest. Sticks rest at 0, but a raw trigger runs from -32768,
    // released, to 32767, fully pulled. The comparison relies on the two triggers being the last
    // axes in SDL's enum.
    void reset() {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            SDL_JoystickSetVirtualButton(stick, b, 0);
        }
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
            SDL_JoystickSetVirtualAxis(stick, a, a >= SDL_CONTROLLER_AXIS_TRIGGERLEFT ? -32768 : 0);
        }
    }

    // Sets a controller axis to `value` as SDL's controller reports it; the
    // virtual stick's raw range differs for triggers.
    void set_axis(SDL_GameControllerAxis axis, int value) {
        // SDL maps a trigger's raw range to 0..32767, so a value lies near raw value * 2 - 32768:
        // 6553 gives -19662. Rounding can move it slightly, so nine raw values around that point
        // are tried until the controller reads back the exact one.
        for (int raw = value * 2 - 32768 - 4; raw <= value * 2 - 32768 + 4; ++raw) {
            SDL_JoystickSetVirtualAxis(stick, axis, static_cast<Sint16>(raw));
            // The virtual value reaches the controller's reading only with an update.
            SDL_GameControllerUpdate();
            if (SDL_GameControllerGetAxis(pad, axis) == value) {
                return;
            }
        }
        ADD_FAILURE() << "could not set axis " << axis << " to " << value;
    }

    std::vector<std::string> poll() {
        const std::optional<ControllerPollResult> result = read_xinput();
        EXPECT_TRUE(result);
        // With no controller the list holds a text that is no input's name, so the caller's
        // comparison fails readably instead of dereferencing an empty optional.
        return result ? pressed(*result) : std::vector<std::string>{"(no controller)"};
    }
};

TEST_F(VirtualGamepad, EachInputIsReported) {
    for (const auto& [input, button] : test::SDL_BUTTON_OF_INPUT) {
        reset();
        SDL_JoystickSetVirtualButton(stick, button, 1);
        EXPECT_EQ(poll(), std::vector<std::string>{std::string(input)});
    }
    struct AxisCase {
        const char* input;
        SDL_GameControllerAxis axis;
        int value;
    };
    // SDL's Y grows downwards; the poll reports up as XInput does.
    const AxisCase axes[] = {
        {"btn_lt", SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767}, {"btn_rt", SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767},
        {"ls_up", SDL_CONTROLLER_AXIS_LEFTY, -32768},       {"ls_down", SDL_CONTROLLER_AXIS_LEFTY, 32767},
        {"ls_left", SDL_CONTROLLER_AXIS_LEFTX, -32768},     {"ls_right", SDL_CONTROLLER_AXIS_LEFTX, 32767},
        {"rs_up", SDL_CONTROLLER_AXIS_RIGHTY, -32768},      {"rs_down", SDL_CONTROLLER_AXIS_RIGHTY, 32767},
        {"rs_left", SDL_CONTROLLER_AXIS_RIGHTX, -32768},    {"rs_right", SDL_CONTROLLER_AXIS_RIGHTX, 32767},
    };
    // The Y cases include -32768, whose negation does not fit in 16 bits; a wrapped result would
    // report down instead of up.
    for (const AxisCase& c : axes) {
        reset();
        SDL_JoystickSetVirtualAxis(stick, c.axis, static_cast<Sint16>(c.value));
        EXPECT_EQ(poll(), std::vector<std::string>{c.input});
    }
}

TEST_F(VirtualGamepad, ThresholdsInXInputUnits) {
    reset();
    // 6553 of SDL's 32767 is 50 of XInput's 255, 6554 is 51.
    set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 6553);
    // 6553 * 255 / 32767 is 50.997, so the conversion has to round down; rounding to the nearest
    // would give 51 and press the trigger.
    EXPECT_EQ(poll(), std::vector<std::string>{});
    set_axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 6554);
    EXPECT_EQ(poll(), std::vector<std::string>{"btn_lt"});
    reset();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 10000);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, -10000);
    EXPECT_EQ(poll(), std::vector<std::string>{});
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 10001);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, -10001);
    // Turning Y over must not move the limit: -1 - y would make 10000 of -10001, and rs_up would
    // be missed.
    EXPECT_EQ(poll(), (std::vector<std::string>{"ls_right", "rs_up"}));
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -10001);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTY, 10001);
    EXPECT_EQ(poll(), (std::vector<std::string>{"ls_left", "rs_down"}));
}

TEST_F(VirtualGamepad, SeveralInputsAtOnceInPollOrder) {
    reset();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_BACK, 1);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
    EXPECT_EQ(poll(), (std::vector<std::string>{"btn_a", "btn_select", "btn_dp_up", "btn_lt", "ls_up"}));
}

TEST_F(VirtualGamepad, NoControllerGivesNothing) {
    SDL_GameControllerClose(pad);
    pad = nullptr;
    SDL_JoystickClose(stick);
    stick = nullptr;
    // The handles are closed before their device goes. Index 0 takes the virtual pad to be the
    // only joystick.
    SDL_JoystickDetachVirtual(0);
    EXPECT_FALSE(read_xinput());
}

}  // namespace
}  // namespace tavrin
