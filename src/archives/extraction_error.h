#pragma once

#include <stdexcept>

namespace tavrin {

// A failed extraction; what() is the text shown to the user.
struct ExtractionError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace tavrin
