#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// UTF-8 <-> code points. Bytes that are not valid UTF-8 decode to U+FFFD
// each, so no input can stop a caller.
std::u32string utf8_decode(std::string_view text);
std::string utf8_encode(std::u32string_view text);

// The code point of the UTF-8 sequence starting at byte `at` (< size) and
// its length in bytes; length 0 (and U+FFFD) when the bytes there are not
// valid UTF-8: overlong, surrogate, beyond U+10FFFF or cut short.
struct Utf8Step {
    char32_t code_point;
    size_t length;
};
Utf8Step utf8_step(std::string_view text, size_t at);

// Unicode character classes and simple case mapping (glibc's C.UTF-8 tables).
bool is_letter(char32_t c);
char32_t to_lower_char(char32_t c);
char32_t to_upper_char(char32_t c);

std::string utf8_lower(std::string_view text);

// True when every byte belongs to a well-formed UTF-8 sequence.
bool is_valid_utf8(std::string_view text);

}  // namespace tavrin
