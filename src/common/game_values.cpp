#include "common/game_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

#include "common/utf8.h"

namespace tavrin {

int snap_memsize(long long megabytes) {
    static constexpr std::array<int, 10> SIZES = {1, 2, 4, 8, 16, 32, 64, 128, 256, 384};
    // Any number a library file holds: beyond the sizes the nearest is the
    // end one, and the differences below stay within range.
    megabytes = std::clamp<long long>(megabytes, 0, 2 * SIZES.back());
    int best = SIZES.front();
    long long best_diff = std::llabs(megabytes - best);
    for (int size : SIZES) {
        const long long diff = std::llabs(megabytes - size);
        if (diff < best_diff) {  // strict: the smaller size keeps a tie
            best = size;
            best_diff = diff;
        }
    }
    return best;
}

std::optional<long long> parse_whole_number(std::string_view text) {
    constexpr std::string_view BLANKS = " \t\n\r\f\v";
    const size_t begin = text.find_first_not_of(BLANKS);
    if (begin == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(begin, text.find_last_not_of(BLANKS) + 1 - begin);
    // from_chars takes a minus but no plus; either sign stands before a digit.
    if (text.front() == '+' && text.size() > 1 && text[1] != '-') {
        text.remove_prefix(1);
    }
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string display_name_from_folder(const std::string& folder_name) {
    std::u32string cps = utf8_decode(folder_name);
    bool in_run = false;
    for (char32_t& c : cps) {
        if (c == U'-' || c == U'_') {
            c = U' ';
        }
        if (is_letter(c)) {
            c = in_run ? to_lower_char(c) : to_upper_char(c);
            in_run = true;
        } else {
            in_run = false;
        }
    }
    return utf8_encode(cps);
}

std::string tidy_game_name(const std::string& file_name) {
    const std::u32string cps = utf8_decode(file_name);
    const auto upper = [](char32_t c) { return is_letter(c) && to_lower_char(c) != c; };
    const auto lower = [](char32_t c) { return is_letter(c) && to_upper_char(c) != c; };
    std::u32string split;
    for (size_t i = 0; i < cps.size(); ++i) {
        // A capital starts a word after a small letter (laRings), and ends a
        // run of capitals when a small letter follows it (UFOMan: UFO Man).
        if (i > 0 && upper(cps[i]) &&
            (lower(cps[i - 1]) || (upper(cps[i - 1]) && i + 1 < cps.size() && lower(cps[i + 1])))) {
            split += U' ';
        }
        split += cps[i];
    }
    return display_name_from_folder(utf8_encode(split));
}

}  // namespace tavrin
