#include "metadata/exodos.h"

#include <algorithm>
#include <array>

#include "common/regex.h"
#include "common/text.h"
#include "common/utf8.h"

namespace tavrin {

namespace {

// Noise words, each only as a whole word. The boundaries are spelled out as
// "not next to a letter, digit or underscore" (Unicode classes) rather than
// \b, whose word class differs between PCRE2 releases (10.43 added marks).
constexpr const char* NOISE_PATTERN =
    "(?<![\\p{L}\\p{N}_])(?:dos|win|windows|gog|cd|cdrom|version|v\\d+|19\\d\\d|20\\d\\d)(?![\\p{L}\\p{N}_])";

void drop_non_key_chars(std::string& text) {
    std::erase_if(text, [](char c) { return !is_key_char(static_cast<unsigned char>(c)); });
}

// What each byte of ASCII text adds to a key: its lower-case form when it is a
// letter or digit, NOT_KEPT otherwise; NOT_ASCII marks the start of a longer
// UTF-8 sequence.
constexpr char NOT_KEPT = 0;
constexpr char NOT_ASCII = 1;
constexpr std::array<char, 256> KEY_CHAR_OF = [] {
    std::array<char, 256> table{};
    for (int c = 0x80; c < 0x100; ++c) {
        table[c] = NOT_ASCII;
    }
    for (char c = 'a'; c <= 'z'; ++c) {
        table[static_cast<unsigned char>(c)] = c;
        table[static_cast<unsigned char>(c - 'a' + 'A')] = c;
    }
    for (char c = '0'; c <= '9'; ++c) {
        table[static_cast<unsigned char>(c)] = c;
    }
    return table;
}();

std::string remove_noise(const std::string& lowered) {
    static const Regex noise(NOISE_PATTERN);
    std::string out;
    size_t start = 0;
    // The pattern never matches empty text, so each match moves on.
    while (start < lowered.size()) {
        const auto span = noise.find(lowered, start);
        if (!span) {
            break;
        }
        out.append(lowered, start, span->first - start);
        start = span->second;
    }
    out.append(lowered, start);
    return out;
}

const Json* member(const Json& record, const char* field) {
    if (!record.is_object()) {
        return nullptr;
    }
    const auto it = record.find(field);
    return it == record.end() ? nullptr : &*it;
}

// A text as it stands, a number in its decimal form.
std::optional<std::string> value_text(const Json* value) {
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_string()) {
        return value->get<std::string>();
    }
    if (value->is_number()) {
        return value->dump();
    }
    return std::nullopt;
}

bool flag_or_true(const Json& record, const char* field) {
    const Json* value = member(record, field);
    return value == nullptr || json_truth(*value);
}

}  // namespace

bool is_key_char(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// Runs for every title of the database, hence the single table-driven pass
// over ASCII text.
size_t write_simple_key(std::string_view text, char* out) {
    size_t length = 0;
    for (char c : text) {
        const char kept = KEY_CHAR_OF[static_cast<unsigned char>(c)];
        if (kept == NOT_ASCII) {
            length = 0;
            for (char32_t code_point : utf8_decode(text)) {
                const char32_t lowered = to_lower_char(code_point);
                if (is_key_char(lowered)) {
                    out[length++] = static_cast<char>(lowered);
                }
            }
            return length;
        }
        out[length] = kept;
        length += kept != NOT_KEPT;
    }
    return length;
}

std::string exodos_key(std::string_view name) {
    std::string key = remove_noise(utf8_lower(name));
    drop_non_key_chars(key);
    return key;
}

std::string _simple_key(std::string_view name) {
    std::string key(name.size(), '\0');
    key.resize(write_simple_key(name, key.data()));
    return key;
}

std::optional<std::string> exodos_title(const Json& record) {
    const Json* title = member(record, "title");
    return title != nullptr && title->is_string() ? std::optional(title->get<std::string>()) : std::nullopt;
}

std::optional<std::string> exodos_cycles(const Json& record) { return value_text(member(record, "cycles")); }

std::optional<long long> exodos_memsize(const Json& record) {
    constexpr long long FALLBACK_MEMSIZE = 16;
    if (member(record, "memsize") == nullptr) {
        return std::nullopt;
    }
    return entry_int(record, "memsize", FALLBACK_MEMSIZE);
}

bool exodos_xms(const Json& record) { return flag_or_true(record, "xms"); }

bool exodos_ems(const Json& record) { return flag_or_true(record, "ems"); }

std::string exodos_exe(const Json& record) { return value_text(member(record, "exe")).value_or(std::string()); }

bool json_truth(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return false;
        case Json::value_t::boolean: return value.get<bool>();
        case Json::value_t::number_integer: return value.get<int64_t>() != 0;
        case Json::value_t::number_unsigned: return value.get<uint64_t>() != 0;
        case Json::value_t::number_float: return value.get<double>() != 0.0;
        case Json::value_t::string: return !value.get_ref<const std::string&>().empty();
        case Json::value_t::array:
        case Json::value_t::object: return !value.empty();
        default: return true;
    }
}

}  // namespace tavrin
