#include "library/library_order.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/utf8.h"

namespace tavrin {

namespace {

constexpr std::array<std::pair<SortKey, std::string_view>, 3> KEY_NAMES{{
    {SortKey::Name, "name"},
    {SortKey::LastPlayed, "last_played"},
    {SortKey::DateAdded, "date_added"},
}};

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// A name lower-cased, compared by its letters and by the value of each run
// of digits.
std::u32string name_key(const Json& entry) {
    std::u32string key = utf8_decode(entry_string(entry, "name"));
    for (char32_t& c : key) {
        c = to_lower_char(c);
    }
    return key;
}

int compare_names(const std::u32string& a, const std::u32string& b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            // Leading zeros aside, the longer run is the larger number.
            const auto run = [](const std::u32string& s, size_t& at) {
                while (at < s.size() && s[at] == U'0') {
                    ++at;
                }
                const size_t begin = at;
                while (at < s.size() && is_digit(s[at])) {
                    ++at;
                }
                return std::u32string_view(s).substr(begin, at - begin);
            };
            const std::u32string_view x = run(a, i);
            const std::u32string_view y = run(b, j);
            if (x.size() != y.size()) {
                return x.size() < y.size() ? -1 : 1;
            }
            if (const int c = x.compare(y); c != 0) {
                return c < 0 ? -1 : 1;
            }
            continue;
        }
        if (a[i] != b[j]) {
            return a[i] < b[j] ? -1 : 1;
        }
        ++i;
        ++j;
    }
    return (a.size() - i == b.size() - j) ? 0 : (a.size() - i < b.size() - j ? -1 : 1);
}

}  // namespace

std::string_view sort_key_name(SortKey key) {
    for (const auto& [k, name] : KEY_NAMES) {
        if (k == key) {
            return name;
        }
    }
    return {};
}

std::optional<SortKey> sort_key_named(std::string_view name) {
    for (const auto& [key, n] : KEY_NAMES) {
        if (n == name) {
            return key;
        }
    }
    return std::nullopt;
}

void sort_indices(const Library& library, SortKey key, std::vector<size_t>& indices) {
    // Each game's keys are made once, not at every comparison.
    struct Keyed {
        size_t index;
        std::string when;  // ISO date (and time): later texts are later times
        std::u32string name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(indices.size());
    const char* field = key == SortKey::LastPlayed ? "last_played" : "date_added";
    for (const size_t i : indices) {
        const Json& entry = *library[i];
        keyed.push_back({i, key == SortKey::Name ? std::string() : entry_string(entry, field), name_key(entry)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [key](const Keyed& a, const Keyed& b) {
        switch (key) {
            case SortKey::Name:
                break;
            case SortKey::LastPlayed:
                if (a.when != b.when) {
                    return a.when > b.when;  // never played (empty) last
                }
                break;
            case SortKey::DateAdded:
                if (a.when != b.when) {
                    return a.when > b.when;
                }
                return a.index > b.index;
        }
        return compare_names(a.name, b.name) < 0;
    });
    for (size_t k = 0; k < keyed.size(); ++k) {
        indices[k] = keyed[k].index;
    }
}

}  // namespace tavrin
