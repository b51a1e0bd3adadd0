#pragma once

#include <string_view>

namespace tavrin {

// The two families of DOSBox the launcher drives. They differ in the settings
// they read (Staging's cpu_cycles against classic DOSBox's cycles) and in how
// their mapper files name keys (SDL 2 scancodes against SDL 1.2 key symbols).
enum class DosboxFlavor { Classic, Staging };

// From the text the program prints for --version: Staging names itself;
// anything else, an empty text included, counts as classic DOSBox.
DosboxFlavor flavor_from_version_text(std::string_view text);

// "classic" or "staging", and back; nothing for any other text.
std::string_view flavor_name(DosboxFlavor flavor);
bool parse_flavor(std::string_view text, DosboxFlavor& flavor);

}  // namespace tavrin
