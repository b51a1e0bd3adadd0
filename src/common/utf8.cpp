/*
 * Converts between UTF-8 and code points, and classifies and case-maps characters. utf8_step()
 * does the checking for a single sequence, and both utf8_decode() and utf8_lower() walk the text
 * with it, moving on one byte where it reports length 0. The character functions answer ASCII
 * directly and ask a shared locale object for the rest, so the program's own locale has no
 * influence.
 */
#include "common/utf8.h"

#include <locale.h>

#include <clocale>
#include <cwctype>

namespace tavrin {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Made once, on first use, and kept for the program's run. The "C" locale stands in where
// "C.UTF-8" is not available.
locale_t unicode_locale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

}  // namespace

Utf8Step utf8_step(std::string_view text, size_t at) {
    const auto b0 = static_cast<unsigned char>(text[at]);
    if (b0 < 0x80) {
        return {b0, 1};
    }
    size_t len = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        // Neither ASCII nor a lead byte: a stray continuation byte (0x80 to 0xBF) or 0xF8 and
        // above.
        return {REPLACEMENT, 0};
    }
    // Keeps the loop below from reading past the end when a sequence is cut short.
    if (at + len > text.size()) {
        return {REPLACEMENT, 0};
    }
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[at + k]);
        if ((b & 0xC0) != 0x80) {
            return {REPLACEMENT, 0};
        }
        // Each continuation byte adds six bits. For E2 82 AC, `cp` goes from 0x2 to 0x82 to
        // 0x20AC, the euro sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The smallest code point that needs each length, indexed by length. C0 AF would decode to
    // 0x2F, which is below 0x80 and so refused as overlong.
    static constexpr char32_t MIN_FOR_LEN[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < MIN_FOR_LEN[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return {REPLACEMENT, 0};
    }
    return {cp, len};
}

std::u32string utf8_decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Step step = utf8_step(text, i);
        out.push_back(step.code_point);
        // A bad byte has length 0, and without the step of 1 the loop would never end.
        i += step.length == 0 ? 1 : step.length;
    }
    return out;
}

std::string utf8_encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // U+1F600 gives F0 9F 98 80: the top three bits go in the lead byte, then six in each
            // following one.
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

bool is_letter(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    return iswalpha_l(static_cast<wint_t>(c), unicode_locale()) != 0;
}

char32_t to_lower_char(char32_t c) {
    if (c < 0x80) {
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    }
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicode_locale()));
}

char32_t to_upper_char(char32_t c) {
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') ? c - 32 : c;
    }
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), unicode_locale()));
}

std::string utf8_lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // ASCII, most of any text here, is lower-cased without decoding.
        if (const auto byte = static_cast<unsigned char>(text[i]); byte < 0x80) {
            out += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
            ++i;
            continue;
        }
        const Utf8Step step = utf8_step(text, i);
        const char32_t lower = to_lower_char(step.code_point);
        // The lower-case form can differ in length: U+023A takes two bytes, its lower case U+2C65
        // three. Byte offsets in the result therefore need not match those in `text`.
        out += utf8_encode(std::u32string_view(&lower, 1));
        i += step.length == 0 ? 1 : step.length;
    }
    return out;
}

// A genuine U+FFFD in the text passes, as it encodes back to its own three bytes.
bool is_valid_utf8(std::string_view text) {
    // Decoding turns each bad byte into U+FFFD, so only well-formed text
    // comes back byte for byte.
    return utf8_encode(utf8_decode(text)) == text;
}

}  // namespace tavrin
