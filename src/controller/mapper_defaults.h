#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/dosbox_flavor.h"

namespace tavrin {

// One default binding of a DOSBox mapper event to a key: the key's code as
// that DOSBox writes it (an SDL 1.2 key symbol for classic DOSBox, an SDL 2
// scancode for Staging) and the modifiers held with it (1 Ctrl, 2 Alt, 4 GUI).
struct DefaultBinding {
    std::string_view event;
    int key;
    int mods = 0;
};

// The bindings a DOSBox makes when it loads no mapper file: every keyboard
// key event bound to its own key, the modifier events, and the hotkeys (disc
// swap on Ctrl+F4, quit on Ctrl+F9, ...). A mapper file replaces all of them,
// so a generated file starts with these.
std::span<const DefaultBinding> default_bindings(DosboxFlavor flavor);

// The default bindings as mapper file lines, each ending in a line feed:
// the keys, modifiers and hotkeys above, then the DOS joystick's events
// bound to the pads as DOSBox binds them with a pad connected.
const std::string& default_binding_lines(DosboxFlavor flavor);

}  // namespace tavrin
