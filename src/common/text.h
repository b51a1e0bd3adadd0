#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Only A-Z changed: file suffixes and DOS names are compared this way, with
// bytes of other scripts left as they are.
std::string ascii_lower(std::string text);

bool contains(std::string_view text, std::string_view part);

}  // namespace tavrin
