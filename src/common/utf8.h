#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// UTF-8 <-> code points. Bytes that are not valid UTF-8 decode to U+FFFD
// each, so no input can stop a caller.
std::u32string utf8_decode(std::string_view text);
std::string utf8_encode(std::u32string_view text);

// Unicode character classes and simple case mapping (glibc's C.UTF-8 tables).
bool is_letter(char32_t c);
char32_t to_lower_char(char32_t c);
char32_t to_upper_char(char32_t c);

std::string utf8_lower(std::string_view text);

// True when every byte belongs to a well-formed UTF-8 sequence.
bool is_valid_utf8(std::string_view text);

}  // namespace tavrin
