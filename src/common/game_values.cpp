#include "common/game_values.h"

#include <array>
#include <cstdlib>

#include "common/utf8.h"

namespace tavrin {

int snap_memsize(long long megabytes) {
    static constexpr std::array<int, 10> SIZES = {1, 2, 4, 8, 16, 32, 64, 128, 256, 384};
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

}  // namespace tavrin
