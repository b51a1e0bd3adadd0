/*
 * Copies a simdjson On-Demand value into a Json record in one forward pass, going down through
 * arrays and objects by recursion with the nesting level as an argument. The two public readers
 * enter at level 1, and read_value hands each value to the reader for its type. Strings and member
 * names are taken straight from the document text when they hold no backslash, otherwise through
 * the parser's unescaping, and through unescape_with_bytes when that reports STRING_ERROR. The
 * first error ends the read and is returned as a simdjson code, so the output may then be half
 * filled.
 */
#include "common/json_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "common/utf8.h"

namespace tavrin {

namespace od = simdjson::ondemand;

namespace {

// Integers keep their exact value where 64 bits allow: -5 is stored as int64_t and
// 18446744073709551615 as uint64_t, while 18446744073709551617 falls through to double and is
// rounded. A number whose type cannot be told also reaches get_double, whose error is then the one
// returned.
simdjson::error_code read_number(od::value value, Json& out) {
    od::number_type type{};
    if (value.get_number_type().get(type) == simdjson::SUCCESS) {
        if (type == od::number_type::signed_integer) {
            int64_t n = 0;
            auto error = value.get_int64().get(n);
            out = n;
            return error;
        }
        if (type == od::number_type::unsigned_integer) {
            uint64_t n = 0;
            auto error = value.get_uint64().get(n);
            out = n;
            return error;
        }
    }
    // Fractions, and integers too large for 64 bits.
    double d = 0;
    auto error = value.get_double().get(d);
    out = d;
    return error;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The four hex digits at `p` (the text goes on at least to the closing quote).
std::optional<char32_t> hex4(const char* p) {
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_digit(p[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return value;
}

// The text of a JSON string whose opening quote is at `raw`, where a lone
// \udc80 to \udcff stands for the byte 0x80 to 0xff. Only strings that the
// parser's own unescaping refuses come here; any other broken escape is
// still refused.
std::optional<std::string> unescape_with_bytes(const char* raw) {
    std::string out;
    for (const char* p = raw + 1; *p != '"'; ++p) {
        if (*p != '\\') {
            out.push_back(*p);
            continue;
        }
        ++p;
        switch (*p) {
        case '"': case '\\': case '/': out.push_back(*p); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            std::optional<char32_t> unit = hex4(p + 1);
            if (!unit) {
                return std::nullopt;
            }
            // This leaves p on the last hex digit; the loop's own ++p then steps to the next
            // character.
            p += 4;
            char32_t code_point = *unit;
            if (*unit >= 0xD800 && *unit < 0xDC00) {
                std::optional<char32_t> low = p[1] == '\\' && p[2] == 'u' ? hex4(p + 3) : std::nullopt;
                if (!low || *low < 0xDC00 || *low > 0xDFFF) {
                    return std::nullopt;
                }
                p += 6;
                code_point = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
            } else if (*unit >= 0xDC80 && *unit <= 0xDCFF) {
                out.push_back(static_cast<char>(*unit - 0xDC00));
                break;
            } else if (*unit >= 0xDC00 && *unit <= 0xDFFF) {
                return std::nullopt;
            }
            out += utf8_encode(std::u32string_view(&code_point, 1));
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// What lies between the quotes of a string token (which runs on over the
// blanks before the next one), when it holds no escape: the document was
// checked whole before it is read (valid UTF-8, every string closed, no raw
// control character), so such a text is its bytes as they stand.
std::optional<std::string_view> plain_text(std::string_view token) {
    // Only blanks can follow the closing quote, so the last quote is the closing one: in "abc"
    // with two blanks after it, it is at 4 and the three characters from 1 are taken. A text with
    // an escaped quote is turned away by the backslash check below.
    const size_t close = token.find_last_of('"');
    if (close == std::string_view::npos || close == 0) {
        return std::nullopt;
    }
    const std::string_view inner = token.substr(1, close - 1);
    if (std::memchr(inner.data(), '\\', inner.size()) != nullptr) {
        return std::nullopt;
    }
    return inner;
}

simdjson::error_code read_string(od::value value, Json& out) {
    const std::string_view token = value.raw_json_token();
    if (const std::optional<std::string_view> plain = plain_text(token)) {
        out = std::string(*plain);
        // Looking at the raw token does not move the parser, so the value still has to be consumed
        // before the enclosing loop can go on to the next one.
        return value.get_raw_json_string().error();
    }
    std::string_view text;
    auto error = value.get_string().get(text);
    if (error == simdjson::STRING_ERROR) {
        // token points into the document text, so it still begins at the opening quote after
        // get_string has failed.
        std::optional<std::string> with_bytes = unescape_with_bytes(token.data());
        if (with_bytes) {
            out = std::move(*with_bytes);
            return simdjson::SUCCESS;
        }
    }
    out = std::string(text);
    return error;
}

// A member's name, read from the text where it holds no escape.
simdjson::error_code read_name(od::field& field, std::string& name) {
    const char* raw = field.key().raw();
    const char* end = raw;
    // The raw name starts after its opening quote. Stopping at a backslash too keeps an escaped
    // quote from being taken for the closing one.
    while (*end != '"' && *end != '\\') {
        ++end;
    }
    if (*end == '"') {
        name.assign(raw, end);
        return simdjson::SUCCESS;
    }
    std::string_view unescaped;
    auto error = field.unescaped_key().get(unescaped);
    if (error == simdjson::STRING_ERROR) {
        // raw is one past the opening quote, and unescape_with_bytes expects the quote itself.
        std::optional<std::string> with_bytes = unescape_with_bytes(raw - 1);
        if (with_bytes) {
            name = std::move(*with_bytes);
            return simdjson::SUCCESS;
        }
    }
    name = unescaped;
    return error;
}

simdjson::error_code read_value(od::value value, Json& out, RepeatedMember repeated, size_t depth);

simdjson::error_code read_object(od::object object, Json& out, RepeatedMember repeated, size_t depth) {
    if (depth > MAX_JSON_DEPTH) {
        return simdjson::DEPTH_ERROR;
    }
    out = Json::object();
    size_t count = 0;
    if (auto error = object.count_fields().get(count)) {
        return error;
    }
    // The count takes in repeated names as well, so the reserved room is enough and adding members
    // moves none of those already read.
    Json::object_t& members = out.get_ref<Json::object_t&>();
    members.reserve(count);
    Json dropped;
    for (auto field : object) {
        if (auto error = field.error()) {
            return error;
        }
        std::string name;
        if (auto error = read_name(field.value_unsafe(), name)) {
            return error;
        }
        // Each value is read in its place; a repeated name's value is still
        // read whole, so that a fault in it counts.
        const auto same = std::find_if(members.begin(), members.end(),
                                       [&name](const auto& member) { return member.first == name; });
        // For {"a":1,"b":2,"a":3}, FirstCounts reads the 3 into dropped and keeps a = 1;
        // LastValueFirstPlace overwrites the 1, giving a = 3 still ahead of b.
        Json* place = &dropped;
        if (same == members.end()) {
            place = &members.emplace_back(std::move(name), nullptr).second;
        } else if (repeated == RepeatedMember::LastValueFirstPlace) {
            place = &same->second;
        }
        if (auto error = read_value(field.value_unsafe().value(), *place, repeated, depth + 1)) {
            return error;
        }
    }
    return simdjson::SUCCESS;
}

simdjson::error_code read_value(od::value value, Json& out, RepeatedMember repeated, size_t depth) {
    od::json_type type{};
    if (auto error = value.type().get(type)) {
        return error;
    }
    switch (type) {
        case od::json_type::object: {
            od::object object;
            if (auto error = value.get_object().get(object)) {
                return error;
            }
            return read_object(object, out, repeated, depth);
        }
        case od::json_type::array: {
            od::array array;
            // Level 256 still passes and level 257 gives DEPTH_ERROR. Plain values are not
            // checked, since they lead no deeper.
            if (depth > MAX_JSON_DEPTH) {
                return simdjson::DEPTH_ERROR;
            }
            if (auto error = value.get_array().get(array)) {
                return error;
            }
            out = Json::array();
            Json::array_t& elements = out.get_ref<Json::array_t&>();
            for (auto item : array) {
                od::value item_value;
                if (auto error = item.get(item_value)) {
                    return error;
                }
                // A null element is added first and then filled in place. The reference holds
                // because nothing more is added to this array until the nested read returns.
                if (auto error = read_value(item_value, elements.emplace_back(), repeated, depth + 1)) {
                    return error;
                }
            }
            return simdjson::SUCCESS;
        }
        case od::json_type::string:
            return read_string(value, out);
        case od::json_type::number:
            return read_number(value, out);
        case od::json_type::boolean: {
            bool flag = false;
            auto error = value.get_bool().get(flag);
            out = flag;
            return error;
        }
        // The type is told from the first character alone, so the error of is_null() is passed on
        // as well.
        case od::json_type::null:
            out = nullptr;
            return value.is_null().error();
    }
    return simdjson::INCORRECT_TYPE;
}

}  // namespace

simdjson::error_code read_json_value(od::value value, Json& out, RepeatedMember repeated) {
    return read_value(value, out, repeated, 1);
}

simdjson::error_code read_json_object(od::object object, Json& out, RepeatedMember repeated) {
    return read_object(object, out, repeated, 1);
}

// Meaningful once the caller has consumed the value: while a token is left, current_location gives
// a place instead of OUT_OF_BOUNDS, and any other error also counts as not at the end.
bool at_document_end(od::document& doc) { return doc.current_location().error() == simdjson::OUT_OF_BOUNDS; }

}  // namespace tavrin
