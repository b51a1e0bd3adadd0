/*
 * Walks the list once, ranking each name by its extension, and ends the run at the first one that
 * breaks a rule.
 */
#include "disc_checks.h"

#include <set>
#include <string_view>

#include "fuzz_support.h"

namespace tavrin::fuzz {

namespace {

int group_of(std::string_view name) {
    if (name.ends_with(".EXE")) {
        return 0;
    }
    if (name.ends_with(".BAT")) {
        return 1;
    }
    return name.ends_with(".COM") ? 2 : -1;
}

}  // namespace

void check_disc_exes(const std::vector<std::string>& exes) {
    std::set<std::string_view> seen;
    int last_group = 0;
    for (const std::string& name : exes) {
        const int group = group_of(name);
        TAVRIN_FUZZ_CHECK(group >= 0);
        // Ranks may repeat or skip but not fall: 0, 0, 2 passes, while 0, 2, 1 stops at the third
        // name.
        TAVRIN_FUZZ_CHECK(group >= last_group);
        TAVRIN_FUZZ_CHECK(name.find(';') == std::string::npos);
        TAVRIN_FUZZ_CHECK(name.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos);
        TAVRIN_FUZZ_CHECK(seen.insert(name).second);
        last_group = group;
    }
}

}  // namespace tavrin::fuzz
