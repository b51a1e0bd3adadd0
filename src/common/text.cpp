/*
 * Changes case by plain ASCII ranges, independent of the locale, and edits the by-value copy, so
 * the caller's string stays as it was.
 */
#include "common/text.h"

namespace tavrin {

std::string ascii_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string ascii_upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

}  // namespace tavrin
