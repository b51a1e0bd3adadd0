#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

struct pcre2_real_code_8;

namespace tavrin {

struct RegexFlags {
    bool anchored = false;  // match only at the start position
    bool caseless = false;
};

// A compiled PCRE2 pattern over UTF-8 text, Unicode classes in force, that
// owns its code. Text that is not valid UTF-8 never matches where its bad
// bytes are. A pattern that fails to compile matches nothing.
class Regex {
public:
    explicit Regex(const char* pattern, RegexFlags flags = {});
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Begin and end of capture group `group` (0: the whole match) of the first
    // match at or after `start`; nothing when there is no match or the group
    // took no part in it.
    std::optional<std::pair<size_t, size_t>> find(std::string_view subject, size_t start = 0, int group = 0) const;

private:
    pcre2_real_code_8* code_ = nullptr;
};

}  // namespace tavrin
