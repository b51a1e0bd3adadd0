#pragma once

#include <stdexcept>
#include <string>

namespace tavrin {

// A failed extraction; what() is the text shown to the user.
struct ExtractionError : std::runtime_error {
    using std::runtime_error::runtime_error;
    // A member that could not be unpacked, and why, apart from the text.
    ExtractionError(const std::string& member_name, const std::string& why)
        : std::runtime_error("Could not unpack " + member_name + ": " + why), member(member_name), reason(why) {}

    std::string member;
    std::string reason;
};

}  // namespace tavrin
