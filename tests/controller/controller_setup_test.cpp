/*
 * Checks, without any window, how a library entry's controller map is read, turned into row texts
 * and chooser rows, filled from presets and labelled.
 */
#include "controller/controller_setup.h"

#include <gtest/gtest.h>

#include "controller/controller_tables.h"

namespace tavrin {
namespace {

// A missing map, an array and a string all give an empty object instead of an error. The last case
// lists rs_up before btn_a to show that the stored order is kept and not sorted.
TEST(ControllerSetup, AHandEditedMapIsReadAsFarAsItMakesSense) {
    struct Case {
        const char* entry;
        const char* map;
    };
    const Case cases[] = {
        {R"({"id": "a"})", "{}"},
        {R"({"controller_map": ["btn_a"]})", "{}"},
        {R"({"controller_map": "key_up"})", "{}"},
        {R"({"controller_map": {"rs_up": "key_w", "btn_a": "key_q"}})", R"({"rs_up":"key_w","btn_a":"key_q"})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controller_map_of(Json::parse(c.entry)).dump(), c.map) << c.entry;
    }
}

TEST(ControllerSetup, RowsShowStoredTextsUnchangedAndNoneForTheRest) {
    const Json map = Json::parse(R"({"btn_a": "key_lctrl", "btn_b": "key_unknown", "btn_x": 7, "btn_y": ""})");
    EXPECT_EQ(key_choice_of(map, "btn_a"), "key_lctrl");
    EXPECT_EQ(key_choice_of(map, "btn_b"), "key_unknown");
    // A value that isn't a string is shown as its JSON text, so the number 7 becomes "7". An empty
    // string stays empty; only a missing input gives "(none)".
    EXPECT_EQ(key_choice_of(map, "btn_x"), "7");
    EXPECT_EQ(key_choice_of(map, "btn_y"), "");
    EXPECT_EQ(key_choice_of(map, "btn_lb"), "(none)");

    EXPECT_EQ(key_choice_row("key_up"), 0U);
    EXPECT_EQ(key_choice_row("key_lctrl"), 4U);
    EXPECT_EQ(key_choice_row("(none)"), 60U);
    EXPECT_EQ(key_choice_row("key_unknown"), std::nullopt);
    // An empty text matches no row, not even the "(none)" row at 60.
    EXPECT_EQ(key_choice_row(""), std::nullopt);
}

TEST(ControllerSetup, PresetsKeepTheirOrder) {
    // The dumped text fixes the order as well as the keys.
    EXPECT_EQ(preset_map("Platformer").dump(),
              R"({"ls_left":"key_left","ls_right":"key_right","ls_up":"key_up","ls_down":"key_down",)"
              R"("btn_a":"key_lalt","btn_b":"key_lctrl","btn_x":"key_space","btn_y":"key_lshift",)"
              R"("btn_lb":"key_1","btn_rb":"key_2","btn_start":"key_enter","btn_select":"key_escape"})");
    EXPECT_EQ(preset_map("FPS").size(), 16U);
    EXPECT_EQ(preset_map("Custom"), Json::object());
}

TEST(ControllerSetup, InputsAreNamedByTheirLabels) {
    EXPECT_EQ(input_label("btn_dp_up"), "D-Pad Up");
    EXPECT_EQ(input_label("btn_select"), "Back/Select");
    // An input that has no label comes back under its own name.
    EXPECT_EQ(input_label("stick_click"), "stick_click");
}

}  // namespace
}  // namespace tavrin
