#pragma once

#include <string>
#include <string_view>

#include "common/json.h"

namespace tavrin {

// Appends `value` pretty-printed with two spaces per level, `level` levels
// in: every member and element on a line of its own, empty arrays and
// objects as their two brackets, no line ending after the last bracket:
// the JSON library's dump(2) layout, with every text written as
// append_json_string writes it, which the library cannot do.
void append_pretty_json(std::string& out, const Json& value, size_t level = 0);

// Appends `text` as a quoted JSON string in pure ASCII: characters outside
// printable ASCII as lower-case \u escapes (surrogate pairs above U+FFFF),
// the short escapes for quote, backslash and the five control characters
// that have one. Each byte that is not part of valid UTF-8 (an old Latin-1
// file name) is written as one escape \udc80 to \udcff, which the reader
// turns back into that byte, so any byte string comes back unchanged.
void append_json_string(std::string& out, std::string_view text);

}  // namespace tavrin
