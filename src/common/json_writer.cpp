/*
 * Turns Json records and byte strings into JSON text, adding to the end of the caller's string.
 * append_pretty_json walks the record by recursion, passing strings and member names to
 * append_string, which picks the encoding, and other plain values to append_scalar. The ASCII path
 * works character by character and loses no byte, while the UTF-8 path copies whole stretches and
 * replaces broken bytes. What append_json_string writes for a broken byte is what
 * unescape_with_bytes in the reader undoes, so the two must change together.
 */
#include "common/json_writer.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include <simdjson.h>

#include "common/utf8.h"

namespace tavrin {

namespace {

void append_u_escape(std::string& out, char32_t unit) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out.push_back(HEX[(unit >> shift) & 0xF]);
    }
}

void append_indent(std::string& out, size_t level) { out.append(2 * level, ' '); }

// The short escape JSON has for a character, or null.
const char* short_escape(unsigned char c) {
    switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: return nullptr;
    }
}

// Valid UTF-8 goes out as it stands but for the escapes the JSON library
// writes (the short ones, \u00XX for the other control characters); text
// that is not valid UTF-8 goes through the library itself.
void append_utf8_string(std::string& out, const std::string& text) {
    const size_t start = out.size();
    out.push_back('"');
    // text from plain_from up to i has been checked but not yet copied; it goes out in one piece
    // when an escape is due or the text ends.
    size_t plain_from = 0;
    unsigned char high_bits = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Gathers the top bit of every byte, so one test after the loop tells whether there was
        // anything but ASCII.
        high_bits |= c;
        if (c >= 0x20 && c != '"' && c != '\\') {
            continue;
        }
        out.append(text, plain_from, i - plain_from);
        plain_from = i + 1;
        if (const char* escape = short_escape(c)) {
            out += escape;
        } else {
            append_u_escape(out, c);
        }
    }
    // Pure ASCII needs no further look; other text is checked once.
    if ((high_bits & 0x80) != 0 && !simdjson::validate_utf8(text.data(), text.size())) {
        // Takes back the opening quote and all that was written since, because dump() writes the
        // whole string anew with its own quotes.
        out.resize(start);
        out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out.append(text, plain_from);
    out.push_back('"');
}

// Whole numbers, truth values and null as the JSON library writes them;
// fractions through it.
void append_scalar(std::string& out, const Json& value) {
    // The longest 64-bit values, such as -9223372036854775808, take 20 characters, so to_chars
    // cannot run out of room. It writes no terminating zero, hence the append up to end.ptr.
    char digits[24];
    std::to_chars_result end{};
    switch (value.type()) {
        case Json::value_t::number_integer:
            end = std::to_chars(std::begin(digits), std::end(digits), value.get<int64_t>());
            break;
        case Json::value_t::number_unsigned:
            end = std::to_chars(std::begin(digits), std::end(digits), value.get<uint64_t>());
            break;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            return;
        case Json::value_t::null:
            out += "null";
            return;
        default:
            out += value.dump();
            return;
    }
    out.append(digits, end.ptr);
}

void append_string(std::string& out, const std::string& text, JsonText style) {
    if (style == JsonText::Utf8) {
        append_utf8_string(out, text);
    } else {
        append_json_string(out, text);
    }
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Bytes from 0x80 up fail this test whether char is signed (they are negative) or unsigned
        // (they are above 0x7F).
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (const char* escape = short_escape(static_cast<unsigned char>(c))) {
            out += escape;
            ++i;
            continue;
        }
        const Utf8Step step = utf8_step(text, i);
        if (step.length == 0) {
            append_u_escape(out, 0xDC00 + static_cast<unsigned char>(c));
            ++i;
            continue;
        }
        if (step.code_point > 0xFFFF) {
            // For 0x1F600, v is 0xF600: the upper ten bits give 0xD83D and the lower ten 0xDE00.
            const char32_t v = step.code_point - 0x10000;
            append_u_escape(out, 0xD800 + (v >> 10));
            append_u_escape(out, 0xDC00 + (v & 0x3FF));
        } else {
            append_u_escape(out, step.code_point);
        }
        i += step.length;
    }
    out.push_back('"');
}

// The first line is not indented, since the caller has already placed the cursor after a name or
// an indent; level governs only the lines that follow. Each nesting level costs one call, and no
// depth limit is applied here.
void append_pretty_json(std::string& out, const Json& value, size_t level, JsonText text) {
    if (value.is_string()) {
        append_string(out, value.get_ref<const std::string&>(), text);
        return;
    }
    if (!value.is_structured()) {
        append_scalar(out, value);
        return;
    }
    const bool is_object = value.is_object();
    if (value.empty()) {
        out += is_object ? "{}" : "[]";
        return;
    }
    out.push_back(is_object ? '{' : '[');
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        // The comma goes before each item but the first, so none is left hanging before the
        // closing bracket.
        out += first ? "\n" : ",\n";
        first = false;
        append_indent(out, level + 1);
        if (is_object) {
            // key() may be called for objects only; on an array's iterator the library throws.
            append_string(out, it.key(), text);
            out += ": ";
        }
        append_pretty_json(out, *it, level + 1, text);
    }
    out.push_back('\n');
    append_indent(out, level);
    out.push_back(is_object ? '}' : ']');
}

}  // namespace tavrin
