#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Only A-Z changed: file suffixes and DOS names are compared this way, with
// bytes of other scripts left as they are.
std::string ascii_lower(std::string text);
std::string ascii_upper(std::string text);

// Without the blanks, tabs and line ends around it.
std::string_view trim(std::string_view text);

// Inline: the database search runs it on every record's key and title.
inline bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace tavrin
