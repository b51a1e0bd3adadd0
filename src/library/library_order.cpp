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

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view text_of(const Json& entry, const char* field) {
    const std::string* text = entry_string_in_place(entry, field);
    return text ? std::string_view(*text) : std::string_view();
}

// A name as a text whose byte order is the order of names: lower-cased
// (UTF-8 keeps the order of the characters), each run of digits as a mark,
// its length and its digits without leading zeros, so that a longer number is
// a larger one. Made once a game: comparing such keys costs no more than
// comparing their bytes.
std::string name_key(const Json& entry) {
    const std::string name = utf8_lower(text_of(entry, "name"));
    std::string key;
    key.reserve(name.size() + 2);
    for (size_t i = 0; i < name.size();) {
        if (!is_digit(name[i])) {
            key += name[i++];
            continue;
        }
        while (i < name.size() && name[i] == '0') {
            ++i;
        }
        const size_t begin = i;
        while (i < name.size() && is_digit(name[i])) {
            ++i;
        }
        // Digits sort before letters, as the digit characters do.
        key += '0';
        key += static_cast<char>(std::min<size_t>(i - begin, 255));
        key.append(name, begin, i - begin);
    }
    return key;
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
        std::string_view when;  // ISO date (and time): later texts are later times
        std::string name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(indices.size());
    const char* field = key == SortKey::LastPlayed ? "last_played" : "date_added";
    for (const size_t i : indices) {
        const Json& entry = *library[i];
        keyed.push_back({i, key == SortKey::Name ? std::string_view() : text_of(entry, field), name_key(entry)});
    }
    // The games are put in order by reference: moving the keys themselves
    // would cost more than comparing them.
    std::vector<const Keyed*> order;
    order.reserve(keyed.size());
    for (const Keyed& k : keyed) {
        order.push_back(&k);
    }
    std::stable_sort(order.begin(), order.end(), [key](const Keyed* a_ptr, const Keyed* b_ptr) {
        const Keyed& a = *a_ptr;
        const Keyed& b = *b_ptr;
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
        return a.name < b.name;
    });
    for (size_t k = 0; k < order.size(); ++k) {
        indices[k] = order[k]->index;
    }
}

}  // namespace tavrin
