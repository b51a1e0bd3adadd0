#include "library/entry.h"

#include <charconv>

namespace tavrin {

Entry make_entry(Json record) { return std::make_shared<Json>(std::move(record)); }

std::string entry_string(const Json& entry, const char* field, const std::string& fallback) {
    if (!entry.is_object()) {
        return fallback;
    }
    const auto it = entry.find(field);
    return (it != entry.end() && it->is_string()) ? it->get<std::string>() : fallback;
}

bool entry_bool(const Json& entry, const char* field, bool fallback) {
    if (!entry.is_object()) {
        return fallback;
    }
    const auto it = entry.find(field);
    return (it != entry.end() && it->is_boolean()) ? it->get<bool>() : fallback;
}

long long entry_int(const Json& entry, const char* field, long long fallback) {
    if (!entry.is_object()) {
        return fallback;
    }
    const auto it = entry.find(field);
    if (it == entry.end()) {
        return fallback;
    }
    if (it->is_number_integer()) {
        return it->get<long long>();
    }
    if (it->is_string()) {
        const std::string& text = it->get_ref<const std::string&>();
        size_t begin = text.find_first_not_of(" \t\n\r\f\v");
        size_t end = text.find_last_not_of(" \t\n\r\f\v");
        if (begin == std::string::npos) {
            return fallback;
        }
        long long value = 0;
        const char* first = text.data() + begin;
        if (*first == '+') {
            ++first;
        }
        const char* last = text.data() + end + 1;
        const auto [ptr, ec] = std::from_chars(first, last, value);
        if (ec == std::errc() && ptr == last) {
            return value;
        }
    }
    return fallback;
}

std::string entry_cycles(const Json& e) {
    if (e.is_object()) {
        const auto it = e.find("cycles");
        if (it != e.end() && it->is_number_integer()) {
            return it->dump();
        }
    }
    return entry_string(e, "cycles", "3000");
}

std::vector<std::string> entry_string_list(const Json& entry, const char* field) {
    std::vector<std::string> out;
    if (!entry.is_object()) {
        return out;
    }
    const auto it = entry.find(field);
    if (it == entry.end() || !it->is_array()) {
        return out;
    }
    for (const Json& item : *it) {
        if (item.is_string()) {
            out.push_back(item.get<std::string>());
        }
    }
    return out;
}

}  // namespace tavrin
