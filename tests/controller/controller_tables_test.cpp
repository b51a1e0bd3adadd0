/*
 * Checks that the controller tables agree with one another: every input a preset or button mask
 * names has a binding, and every preset key is one of the offered choices. It also pins the D-pad
 * and key names as DOSBox writes them.
 */
#include "controller/controller_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tavrin {
namespace {

TEST(ControllerTables, EveryPresetAndButtonBitNamesAnInputAndEveryPresetKeyIsAChoice) {
    const std::set<std::string_view> choices(DOSBOX_KEYS.begin(), DOSBOX_KEYS.end());
    // The set drops repeats, so equal sizes mean that no key is listed twice.
    EXPECT_EQ(choices.size(), DOSBOX_KEYS.size());
    EXPECT_EQ(DOSBOX_KEYS.back(), NO_KEY);
    for (const GenrePreset& preset : GENRE_PRESETS) {
        std::set<std::string_view> inputs;
        for (const auto& [input, key] : preset.pairs) {
            EXPECT_TRUE(binding_for_input(input)) << preset.name << " " << input;
            EXPECT_TRUE(choices.contains(key)) << preset.name << " " << key;
            // insert().second is false for an input already seen. Keys may repeat within a preset,
            // inputs may not.
            EXPECT_TRUE(inputs.insert(input).second) << preset.name << " repeats " << input;
        }
    }
    std::set<unsigned> bits;
    for (const auto& [input, bit] : _BTN_MASK) {
        EXPECT_TRUE(binding_for_input(input)) << input;
        // Two inputs sharing a mask bit would both be reported for one button.
        EXPECT_TRUE(bits.insert(bit).second) << input;
    }
    EXPECT_FALSE(binding_for_input("btn_guide"));
}

TEST(ControllerTables, DpadBindingsAreHatNumbers) {
    struct Case {
        const char* input;
        const char* binding;
    };
    for (const Case& c : {Case{"btn_dp_up", "stick_0 hat 0 1"}, Case{"btn_dp_right", "stick_0 hat 0 2"},
                          Case{"btn_dp_down", "stick_0 hat 0 4"}, Case{"btn_dp_left", "stick_0 hat 0 8"}}) {
        EXPECT_EQ(binding_for_input(c.input), c.binding) << c.input;
    }
}

TEST(ControllerTables, KeyChoicesWithNamesOfTheirOwnAreWrittenAsDosboxEvents) {
    EXPECT_EQ(dosbox_event_name("key_escape"), "key_esc");
    EXPECT_EQ(dosbox_event_name("key_backspace"), "key_bspace");
    EXPECT_EQ(dosbox_event_name("key_lctrl"), "key_lctrl");
    // A key with no special DOSBox spelling comes back unchanged.
    EXPECT_EQ(dosbox_event_name("key_unknown"), "key_unknown");
}

}  // namespace
}  // namespace tavrin
