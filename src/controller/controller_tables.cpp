#include "controller/controller_tables.h"

namespace tavrin {

std::optional<std::string_view> binding_for_input(std::string_view input_key) {
    for (const ControllerInput& input : CTRL_INPUTS) {
        if (input.key == input_key) {
            return input.binding;
        }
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
    return key_choice;
}

}  // namespace tavrin
