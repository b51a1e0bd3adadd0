/*
 * Compiles a pattern once with PCRE2 and searches with it. Each find() makes its own match data
 * and leaves the compiled code unchanged.
 */
#include "common/regex.h"

// Has to come before pcre2.h: it maps the generic names to the 8-bit library, whose code type the
// header declares.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace tavrin {

Regex::Regex(const char* pattern, RegexFlags flags) {
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (flags.anchored) {
        options |= PCRE2_ANCHORED;
    }
    if (flags.caseless) {
        options |= PCRE2_CASELESS;
    }
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Gives null for a bad pattern, which find() tests first.
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED, options, &error, &offset,
                          nullptr);
}

Regex::~Regex() { pcre2_code_free(code_); }

std::optional<std::pair<size_t, size_t>> Regex::find(std::string_view subject, size_t start, int group) const {
    if (code_ == nullptr || start > subject.size()) {
        return std::nullopt;
    }
    const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> match(
        pcre2_match_data_create_from_pattern(code_, nullptr), &pcre2_match_data_free);
    if (!match) {
        return std::nullopt;
    }
    const int found = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                                  match.get(), nullptr);
    // The result is one more than the highest group that matched, or negative without a match. A
    // result of 2 covers groups 0 and 1, so group 2 yields nothing.
    if (found <= group) {
        return std::nullopt;
    }
    const PCRE2_SIZE* spans = pcre2_get_ovector_pointer(match.get());
    // A lower group can be unset: (a)|(b) on "b" returns 3 with group 1 unused.
    if (spans[2 * group] == PCRE2_UNSET) {
        return std::nullopt;
    }
    return std::pair{spans[2 * group], spans[2 * group + 1]};
}

}  // namespace tavrin
