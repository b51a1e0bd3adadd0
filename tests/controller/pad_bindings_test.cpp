/*
 * Tests how a pad's SDL mapping string becomes the DOSBox binding text of each input, first from
 * literal strings and then for a virtual pad attached to SDL. XBOX_TEXTS is the base of the
 * expected values: other layouts are written as changes to it, because an input the mapping lacks
 * keeps its Xbox text. texts_of puts the bindings in a map by input, so whole pads are compared at
 * once. The fixture detaches its pad after each test, since connected_pad would otherwise find it
 * in the next one.
 */
#include "controller/pad_bindings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "controller/gamepad_poll.h"
#include "controller/mapper_files.h"
#include "support/controller_polls.h"

namespace tavrin {
namespace {

using Texts = std::map<std::string, std::string>;
using test::DPAD_BUTTONS_MAPPING;
using test::DUALSHOCK_MAPPING;
using test::XBOX_MAPPING;

// The texts of a whole pad, by input key.
Texts texts_of(const PadBindings& bindings) {
    Texts texts;
    // PadBindings carries no names of its own: entry i belongs to CTRL_INPUTS[i], so both must
    // keep the same order.
    for (size_t i = 0; i < CTRL_INPUTS.size(); ++i) {
        texts[std::string(CTRL_INPUTS[i].key)] = bindings[i];
    }
    return texts;
}

// The last number of an axis text is the direction, 0 for negative and 1 for positive. Y grows
// downwards, so ls_up is axis 1 towards 0. Both triggers use 1, as pulling them raises the axis.
const Texts XBOX_TEXTS = {
    {"btn_a", "stick_0 button 0"},       {"btn_b", "stick_0 button 1"},      {"btn_x", "stick_0 button 2"},
    {"btn_y", "stick_0 button 3"},       {"btn_lb", "stick_0 button 4"},     {"btn_rb", "stick_0 button 5"},
    {"btn_lt", "stick_0 axis 2 1"},      {"btn_rt", "stick_0 axis 5 1"},     {"btn_start", "stick_0 button 7"},
    {"btn_select", "stick_0 button 6"},  {"btn_dp_up", "stick_0 hat 0 1"},   {"btn_dp_down", "stick_0 hat 0 4"},
    {"btn_dp_left", "stick_0 hat 0 8"},  {"btn_dp_right", "stick_0 hat 0 2"}, {"ls_up", "stick_0 axis 1 0"},
    {"ls_down", "stick_0 axis 1 1"},     {"ls_left", "stick_0 axis 0 0"},    {"ls_right", "stick_0 axis 0 1"},
    {"rs_up", "stick_0 axis 4 0"},       {"rs_down", "stick_0 axis 4 1"},    {"rs_left", "stick_0 axis 3 0"},
    {"rs_right", "stick_0 axis 3 1"},
};

// The Xbox layout with some inputs numbered otherwise.
Texts xbox_but(const Texts& changes) {
    Texts texts = XBOX_TEXTS;
    for (const auto& [input, text] : changes) {
        // at() throws for an input that is not in the layout, so a misspelt name fails instead of
        // quietly adding an entry.
        texts.at(input) = text;
    }
    return texts;
}

// Built from XBOX_TEXTS during static initialisation, which follows the order of definition within
// a file. XBOX_TEXTS must stay above this and the next layout.
const Texts DUALSHOCK_TEXTS = xbox_but({
    {"btn_a", "stick_0 button 1"},
    {"btn_b", "stick_0 button 2"},
    {"btn_x", "stick_0 button 0"},
    {"btn_lt", "stick_0 axis 3 1"},
    {"btn_rt", "stick_0 axis 4 1"},
    {"btn_start", "stick_0 button 9"},
    {"btn_select", "stick_0 button 8"},
    {"rs_up", "stick_0 axis 5 0"},
    {"rs_down", "stick_0 axis 5 1"},
    {"rs_left", "stick_0 axis 2 0"},
    {"rs_right", "stick_0 axis 2 1"},
});

// The triggers and the D-pad are buttons on this pad, so their texts have neither an axis
// direction nor a hat mask.
const Texts DPAD_BUTTONS_TEXTS = xbox_but({
    {"btn_a", "stick_0 button 1"},
    {"btn_b", "stick_0 button 0"},
    {"btn_x", "stick_0 button 3"},
    {"btn_y", "stick_0 button 2"},
    {"btn_lt", "stick_0 button 6"},
    {"btn_rt", "stick_0 button 7"},
    {"btn_start", "stick_0 button 11"},
    {"btn_select", "stick_0 button 10"},
    {"btn_dp_up", "stick_0 button 13"},
    {"btn_dp_down", "stick_0 button 14"},
    {"btn_dp_left", "stick_0 button 15"},
    {"btn_dp_right", "stick_0 button 16"},
    {"rs_up", "stick_0 axis 3 0"},
    {"rs_down", "stick_0 axis 3 1"},
    {"rs_left", "stick_0 axis 2 0"},
    {"rs_right", "stick_0 axis 2 1"},
});

// A trigger that rests at the negative end of its axis would hold its key down untouched if it
// were bound to direction 0.
void expect_no_trigger_on_a_negative_direction(const Texts& texts, const std::string& what) {
    for (const char* trigger : {"btn_lt", "btn_rt"}) {
        const std::string& text = texts.at(trigger);
        // Both tests are needed: "stick_0 button 0" also ends in " 0" but is a button, which has
        // no direction.
        EXPECT_FALSE(text.starts_with("stick_0 axis") && text.ends_with(" 0")) << what << " " << trigger << ": " << text;
    }
}

TEST(PadBindings, MappingsGiveTheirRawNumbersAndTheXboxLayoutForWhatTheyLack) {
    struct Case {
        const char* what;
        std::string_view mapping;
        Texts texts;
    };
    // After the GUID and the name, each element reads input:source, where b is a button, a an axis
    // and h a hat with its mask. A sign picks one half and a trailing ~ turns the axis round:
    // lefty:a1~ makes ls_up "axis 1 1", and -leftx:b20 puts only the left half on button 20.
    // Triggers come out towards positive even when the mapping says -a2 or a5~.
    const Case cases[] = {
        {"Xbox pad", XBOX_MAPPING, XBOX_TEXTS},
        {"DualShock", DUALSHOCK_MAPPING, DUALSHOCK_TEXTS},
        {"D-pad on buttons", DPAD_BUTTONS_MAPPING, DPAD_BUTTONS_TEXTS},
        {"inverted stick", "g,n,lefty:a1~,rightx:a7", xbox_but({{"ls_up", "stick_0 axis 1 1"},
                                                                {"ls_down", "stick_0 axis 1 0"},
                                                                {"rs_left", "stick_0 axis 7 0"},
                                                                {"rs_right", "stick_0 axis 7 1"}})},
        {"stick halves on buttons", "g,n,-leftx:b20,+leftx:b21,+righty:h1.4",
         xbox_but({{"ls_left", "stick_0 button 20"},
                   {"ls_right", "stick_0 button 21"},
                   {"rs_down", "stick_0 hat 1 4"}})},
        {"D-pad on axis halves", "g,n,dpup:-a7,dpdown:+a7,dpleft:a6~,dpright:a6",
         xbox_but({{"btn_dp_up", "stick_0 axis 7 0"},
                   {"btn_dp_down", "stick_0 axis 7 1"},
                   {"btn_dp_left", "stick_0 axis 6 0"},
                   {"btn_dp_right", "stick_0 axis 6 1"}})},
        {"triggers turned round", "g,n,lefttrigger:-a2,righttrigger:a5~",
         xbox_but({{"btn_lt", "stick_0 axis 2 1"}, {"btn_rt", "stick_0 axis 5 1"}})},
        {"a button drives only a stick's positive end", "g,n,leftx:b9", xbox_but({{"ls_right", "stick_0 button 9"}})},
        {"unreadable elements", "g,n,a:q1,b:b,x:b-2,y:h1,start:b7x,back:+b3,dpup:h0.1.2,crc:b123", XBOX_TEXTS},
        {"the name is no element", "g,a:b5", XBOX_TEXTS},
        {"empty", "", XBOX_TEXTS},
    };
    // Inputs that an element cannot supply keep their Xbox text. With leftx:b9 only ls_right
    // changes, and each unreadable element leaves its input alone. In "g,a:b5" the second field is
    // taken as the name, so btn_a stays on button 0.
    for (const Case& c : cases) {
        const Texts texts = texts_of(pad_bindings_from_mapping(c.mapping));
        EXPECT_EQ(texts, c.texts) << c.what;
        expect_no_trigger_on_a_negative_direction(texts, c.what);
    }
    EXPECT_EQ(texts_of(xbox_pad_bindings()), XBOX_TEXTS);
}

TEST(PadBindings, GeneratedFileBindsEachInputAsThePadNumbersIt) {
    // btn_rt, btn_start and rs_left have other numbers on this pad than in the Xbox layout: btn_rt
    // is axis 4 instead of 5. Writing the lines without the bindings passed in would therefore
    // fail. The lines follow the order of this map.
    const Json entry{{"id", "g"},
                     {"controller_map",
                      {{"btn_rt", "key_lctrl"}, {"btn_start", "key_enter"}, {"rs_left", "key_a"}, {"btn_dp_up", "key_w"}}}};
    const std::string lines = R"(key_lctrl "stick_0 axis 4 1"
key_enter "stick_0 button 9"
key_a "stick_0 axis 2 0"
key_w "stick_0 hat 0 1"
)";
    const std::optional<std::string> text =
        controller_map_text(entry, DosboxFlavor::Classic, pad_bindings_from_mapping(DUALSHOCK_MAPPING));
    ASSERT_TRUE(text);
    // The newline in front makes sure that the first of these lines starts a line of its own.
    EXPECT_TRUE(text->ends_with("\n" + lines)) << *text;
}

// SDL's virtual pad, known to SDL by a mapping added with
// SDL_GameControllerAddMapping, stands in for the user's pad.
class VirtualPadBindings : public ::testing::Test {
protected:
    // Also runs when an ASSERT has cut the test short, so its pad does not stay attached.
    void TearDown() override {
        if (index_) {
            SDL_JoystickDetachVirtual(*index_);
        }
    }

    void attach(std::string_view mapping) {
        index_ = attach_virtual_pad(mapping);
        // A failure here returns from attach() only; the calling test goes on to its own checks.
        ASSERT_TRUE(index_) << SDL_GetError();
    }

    // The binding SDL's own look-up gives an input, in DOSBox's words: the
    // element's raw number, with the direction the input moves the axis in.
    static std::optional<std::string> sdl_binding(SDL_GameController* pad, std::string_view input) {
        static const std::map<std::string_view, std::pair<SDL_GameControllerAxis, bool>, std::less<>> axes{
            {"btn_lt", {SDL_CONTROLLER_AXIS_TRIGGERLEFT, true}},
            {"btn_rt", {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true}},
            {"ls_up", {SDL_CONTROLLER_AXIS_LEFTY, false}},
            {"ls_down", {SDL_CONTROLLER_AXIS_LEFTY, true}},
            {"ls_left", {SDL_CONTROLLER_AXIS_LEFTX, false}},
            {"ls_right", {SDL_CONTROLLER_AXIS_LEFTX, true}},
            {"rs_up", {SDL_CONTROLLER_AXIS_RIGHTY, false}},
            {"rs_down", {SDL_CONTROLLER_AXIS_RIGHTY, true}},
            {"rs_left", {SDL_CONTROLLER_AXIS_RIGHTX, false}},
            {"rs_right", {SDL_CONTROLLER_AXIS_RIGHTX, true}},
        };
        SDL_GameControllerButtonBind bind{};
        bool positive = true;
        // The D-pad directions count as buttons for SDL, so they are looked up here too. An input
        // in neither table makes at() throw.
        if (const auto b = test::SDL_BUTTON_OF_INPUT.find(input); b != test::SDL_BUTTON_OF_INPUT.end()) {
            bind = SDL_GameControllerGetBindForButton(pad, b->second);
        } else {
            const auto& [axis, towards_positive] = axes.at(input);
            bind = SDL_GameControllerGetBindForAxis(pad, axis);
            positive = towards_positive;
        }
        switch (bind.bindType) {
            case SDL_CONTROLLER_BINDTYPE_BUTTON:
                return "stick_0 button " + std::to_string(bind.value.button);
            case SDL_CONTROLLER_BINDTYPE_HAT:
                return "stick_0 hat " + std::to_string(bind.value.hat.hat) + " " +
                       std::to_string(bind.value.hat.hat_mask);
            case SDL_CONTROLLER_BINDTYPE_AXIS:
                // The direction comes from the input, not from SDL: its bind gives the axis number
                // but not which half is used or whether it is turned round. The comparison thus
                // suits mappings whose axes run the usual way.
                return "stick_0 axis " + std::to_string(bind.value.axis) + (positive ? " 1" : " 0");
            default:
                // An unbound input gives no text, which equals none of the expected ones.
                return std::nullopt;
        }
    }

    // Device index of the attached pad, empty when there is none. A test that detaches the pad
    // itself must clear it, or TearDown would detach that index again.
    std::optional<int> index_;
};

TEST_F(VirtualPadBindings, WrittenTextsAreTheRawNumbersOfTheConnectedPadsMapping) {
    struct Case {
        std::string_view mapping;
        std::string name;
        Texts texts;
    };
    const Case cases[] = {
        {XBOX_MAPPING, "Xbox 360 Controller", XBOX_TEXTS},
        {DUALSHOCK_MAPPING, "PS4 Controller", DUALSHOCK_TEXTS},
        {DPAD_BUTTONS_MAPPING, "Button Pad", DPAD_BUTTONS_TEXTS},
    };
    for (const Case& c : cases) {
        attach(c.mapping);
        for (const DosboxFlavor flavor : {DosboxFlavor::Classic, DosboxFlavor::Staging}) {
            const std::optional<ConnectedPad> pad = connected_pad(flavor);
            ASSERT_TRUE(pad) << c.name;
            EXPECT_EQ(pad->name, c.name);
            // An SDL mapping starts with the GUID and a comma. Including the comma checks that the
            // whole first field matches, not just its beginning.
            EXPECT_EQ(pad->mapping.substr(0, pad->guid.size() + 1), pad->guid + ",");
            const Texts texts = texts_of(connected_pad_bindings(flavor));
            EXPECT_EQ(texts, c.texts) << c.name << " " << flavor_name(flavor);
            expect_no_trigger_on_a_negative_direction(texts, c.name);
        }
        // SDL's own look-up of the pad's inputs agrees.
        SDL_GameController* controller = SDL_GameControllerOpen(*index_);
        ASSERT_NE(controller, nullptr) << SDL_GetError();
        for (const ControllerInput& input : CTRL_INPUTS) {
            EXPECT_EQ(sdl_binding(controller, input.key), c.texts.at(std::string(input.key)))
                << c.name << " " << input.key;
        }
        // The controller is closed while its pad is still attached. Detaching the pad before the
        // next round leaves connected_pad one pad to find.
        SDL_GameControllerClose(controller);
        SDL_JoystickDetachVirtual(*index_);
        index_.reset();
    }
}

TEST_F(VirtualPadBindings, WithNoPadTheXboxLayout) {
    for (const DosboxFlavor flavor : {DosboxFlavor::Classic, DosboxFlavor::Staging}) {
        EXPECT_FALSE(connected_pad(flavor)) << "no pad is connected to the test machine";
        EXPECT_EQ(texts_of(connected_pad_bindings(flavor)), XBOX_TEXTS);
    }
    // A pad plugged in later is seen at the next look-up, and gone again once
    // unplugged.
    attach(DUALSHOCK_MAPPING);
    EXPECT_EQ(texts_of(connected_pad_bindings(DosboxFlavor::Staging)), DUALSHOCK_TEXTS);
    SDL_JoystickDetachVirtual(*index_);
    index_.reset();
    // The two layouts differ, so a look-up that remembered an earlier pad, or its absence, would
    // fail one of these checks.
    EXPECT_EQ(texts_of(connected_pad_bindings(DosboxFlavor::Staging)), XBOX_TEXTS);
}

// A mapping needs a GUID, a name and then its elements. The first string has no comma and the
// second only one, so neither holds all three parts. The last check shows that the refused
// attempts left no pad connected.
TEST_F(VirtualPadBindings, AMappingWithoutGuidAndNameMakesNoPad) {
    EXPECT_FALSE(attach_virtual_pad("a:b0"));
    EXPECT_FALSE(attach_virtual_pad("0300,a:b0"));
    EXPECT_FALSE(connected_pad(DosboxFlavor::Staging));
}

}  // namespace
}  // namespace tavrin
