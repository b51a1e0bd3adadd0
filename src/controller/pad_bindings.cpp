#include "controller/pad_bindings.h"

#include <charconv>
#include <vector>

namespace tavrin {

namespace {

// Which part of an SDL mapping element an input reads: a button-like
// element (pressed or not), a trigger, or one end of a stick axis.
enum class Part { Button, Trigger, AxisNegative, AxisPositive };

struct InputElement {
    std::string_view input;
    std::string_view element;
    Part part;
};

// SDL's element of each input. A stick's up is its Y axis' negative end, as
// SDL's Y grows downwards.
constexpr std::array<InputElement, CTRL_INPUTS.size()> INPUT_ELEMENTS{{
    {"btn_a", "a", Part::Button},
    {"btn_b", "b", Part::Button},
    {"btn_x", "x", Part::Button},
    {"btn_y", "y", Part::Button},
    {"btn_lb", "leftshoulder", Part::Button},
    {"btn_rb", "rightshoulder", Part::Button},
    {"btn_lt", "lefttrigger", Part::Trigger},
    {"btn_rt", "righttrigger", Part::Trigger},
    {"btn_start", "start", Part::Button},
    {"btn_select", "back", Part::Button},
    {"btn_dp_up", "dpup", Part::Button},
    {"btn_dp_down", "dpdown", Part::Button},
    {"btn_dp_left", "dpleft", Part::Button},
    {"btn_dp_right", "dpright", Part::Button},
    {"ls_up", "lefty", Part::AxisNegative},
    {"ls_down", "lefty", Part::AxisPositive},
    {"ls_left", "leftx", Part::AxisNegative},
    {"ls_right", "leftx", Part::AxisPositive},
    {"rs_up", "righty", Part::AxisNegative},
    {"rs_down", "righty", Part::AxisPositive},
    {"rs_left", "rightx", Part::AxisNegative},
    {"rs_right", "rightx", Part::AxisPositive},
}};

// The raw input one mapping element names, as SDL reads it: "b3", "h0.4",
// or an axis "a2" with an optional half ("+a2", "-a2") and inversion ("a2~").
struct RawInput {
    char kind = 0;  // 'b', 'h' or 'a'
    int index = 0;
    int hat_mask = 0;
    // For an axis: whether the input's active end (where SDL's own range
    // for it ends) lies in the axis' positive direction.
    bool towards_positive = true;
};

bool parse_int(std::string_view& text, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || value < 0) {
        return false;
    }
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

std::optional<RawInput> parse_raw_input(std::string_view text) {
    RawInput raw;
    char half = 0;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        half = text.front();
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    raw.kind = text.front();
    text.remove_prefix(1);
    if (!parse_int(text, raw.index)) {
        return std::nullopt;
    }
    if (raw.kind == 'h') {
        if (half != 0 || text.empty() || text.front() != '.') {
            return std::nullopt;
        }
        text.remove_prefix(1);
        if (!parse_int(text, raw.hat_mask)) {
            return std::nullopt;
        }
    } else if (raw.kind == 'a') {
        const bool inverted = !text.empty() && text.front() == '~';
        if (inverted) {
            text.remove_prefix(1);
        }
        // A "-" half runs from the centre to the negative end; a full or
        // "+" axis towards the positive end; "~" turns either round.
        raw.towards_positive = (half != '-') != inverted;
    } else if (raw.kind != 'b' || half != 0) {
        return std::nullopt;
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return raw;
}

std::string binding_text(const RawInput& raw, bool positive) {
    switch (raw.kind) {
        case 'b':
            return "stick_0 button " + std::to_string(raw.index);
        case 'h':
            return "stick_0 hat " + std::to_string(raw.index) + " " + std::to_string(raw.hat_mask);
        default:
            return "stick_0 axis " + std::to_string(raw.index) + (positive ? " 1" : " 0");
    }
}

// The mapping's elements, "target:source", after its GUID and name.
std::vector<std::pair<std::string_view, std::string_view>> elements_of(std::string_view mapping) {
    std::vector<std::pair<std::string_view, std::string_view>> elements;
    for (int field = 0; !mapping.empty(); ++field) {
        const size_t comma = mapping.find(',');
        const std::string_view item = mapping.substr(0, comma);
        mapping.remove_prefix(comma == std::string_view::npos ? mapping.size() : comma + 1);
        const size_t colon = item.find(':');
        if (field >= 2 && colon != std::string_view::npos) {
            elements.emplace_back(item.substr(0, colon), item.substr(colon + 1));
        }
    }
    return elements;
}

std::optional<RawInput> source_of(const std::vector<std::pair<std::string_view, std::string_view>>& elements,
                                  std::string_view target) {
    for (const auto& [name, source] : elements) {
        if (name == target) {
            return parse_raw_input(source);
        }
    }
    return std::nullopt;
}

// The text of one input, or nothing when the mapping does not say.
std::optional<std::string> binding_from(const std::vector<std::pair<std::string_view, std::string_view>>& elements,
                                        const InputElement& input) {
    if (input.part == Part::Button || input.part == Part::Trigger) {
        const std::optional<RawInput> raw = source_of(elements, input.element);
        if (!raw) {
            return std::nullopt;
        }
        return binding_text(*raw, input.part == Part::Trigger || raw->towards_positive);
    }
    const bool positive_end = input.part == Part::AxisPositive;
    // A half of a stick axis may come from an input of its own ("-leftx:b13").
    const std::string half = (positive_end ? "+" : "-") + std::string(input.element);
    if (const std::optional<RawInput> raw = source_of(elements, half)) {
        return binding_text(*raw, raw->towards_positive);
    }
    const std::optional<RawInput> raw = source_of(elements, input.element);
    if (!raw) {
        return std::nullopt;
    }
    if (raw->kind != 'a') {
        // A button or hat drives a whole axis to its positive end only.
        return positive_end ? std::optional(binding_text(*raw, true)) : std::nullopt;
    }
    return binding_text(*raw, raw->towards_positive == positive_end);
}

}  // namespace

const PadBindings& xbox_pad_bindings() {
    static const PadBindings bindings = [] {
        PadBindings b;
        for (size_t i = 0; i < CTRL_INPUTS.size(); ++i) {
            b[i] = std::string(CTRL_INPUTS[i].binding);
        }
        return b;
    }();
    return bindings;
}

PadBindings pad_bindings_from_mapping(std::string_view mapping) {
    const auto elements = elements_of(mapping);
    PadBindings bindings = xbox_pad_bindings();
    for (const InputElement& input : INPUT_ELEMENTS) {
        if (std::optional<std::string> text = binding_from(elements, input)) {
            bindings[*input_index(input.input)] = std::move(*text);
        }
    }
    return bindings;
}

std::optional<std::string_view> binding_in(const PadBindings& bindings, std::string_view input_key) {
    if (const std::optional<size_t> i = input_index(input_key)) {
        return bindings[*i];
    }
    return std::nullopt;
}

}  // namespace tavrin
