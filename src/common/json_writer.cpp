/*
 * Turns a Json value into indented ASCII text, added to the end of a string the caller owns.
 * append_pretty_json calls itself for nested arrays and objects, so its call depth follows the
 * nesting of the value. Texts and member names go through append_json_string, other single values
 * through append_scalar. No state is kept between calls.
 */
#include "common/json_writer.h"

#include <algorithm>
#include <charconv>
#include <iterator>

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

// Whole numbers, truth values and null as the JSON library writes them;
// fractions through it.
void append_scalar(std::string& out, const Json& value) {
    // The longest 64-bit number, the lowest negative one, takes 20 characters, so to_chars cannot
    // run out of room.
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

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, they fail the second.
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

void append_pretty_json(std::string& out, const Json& value, size_t level) {
    if (value.is_string()) {
        append_json_string(out, value.get_ref<const std::string&>());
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
        // Writing the separator ahead of each entry leaves no comma after the last one.
        out += first ? "\n" : ",\n";
        first = false;
        append_indent(out, level + 1);
        if (is_object) {
            append_json_string(out, it.key());
            out += ": ";
        }
        append_pretty_json(out, *it, level + 1);
    }
    out.push_back('\n');
    append_indent(out, level);
    out.push_back(is_object ? '}' : ']');
}

}  // namespace tavrin
