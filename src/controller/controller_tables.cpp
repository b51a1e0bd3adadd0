/*
 * Finds controller inputs by scanning CTRL_INPUTS from the front, a search the binding look-up
 * reuses, and renames two key choices for DOSBox.
 */
#include "controller/controller_tables.h"

namespace tavrin {

std::optional<size_t> input_index(std::string_view input_key) {
    for (size_t i = 0; i < CTRL_INPUTS.size(); ++i) {
        if (CTRL_INPUTS[i].key == input_key) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> binding_for_input(std::string_view input_key) {
    // Tests whether an index was found, not its value: "btn_a" gives index 0 and still counts.
    if (const std::optional<size_t> i = input_index(input_key)) {
        return CTRL_INPUTS[*i].binding;
    }
    return std::nullopt;
}

std::string_view dosbox_event_name(std::string_view key_choice) {
    if (key_choice == "key_escape") {
        return "key_esc";
    }
    if (key_choice == "key_backspace") {
        return "key_bspace";
    }
    // Everything else passes through unchecked, NO_KEY included; the result views the caller's own
    // characters, so those must outlive it.
    return key_choice;
}

}  // namespace tavrin
