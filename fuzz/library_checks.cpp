/*
 * Writes a library out, reads it back from text and then from a file in the scratch folder, and
 * compares entries position by position.
 */
#include "library_checks.h"

#include <optional>
#include <string>

#include "fuzz_support.h"
#include "library/library_file.h"

namespace tavrin::fuzz {

namespace {

bool same_library(const Library& a, const Library& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (*a[i] != *b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

void check_round_trip(const Library& library) {
    const std::string text = serialize_library(library);
    for (const char c : text) {
        // Bytes from 0x80 up fail either way: as negative values below 0x20 where char is signed,
        // above the upper bound where it is not.
        TAVRIN_FUZZ_CHECK(c == '\n' || (c >= 0x20 && c < 0x7F));
    }
    TAVRIN_FUZZ_CHECK(text.ends_with(']'));
    const std::optional<Library> read = parse_library(text);
    TAVRIN_FUZZ_CHECK(read.has_value());
    TAVRIN_FUZZ_CHECK(same_library(library, *read));
    // Compares the texts too, so a difference that entry equality lets through still shows.
    TAVRIN_FUZZ_CHECK(serialize_library(*read) == text);

    const std::filesystem::path file = scratch_dir() / "library.json";
    TAVRIN_FUZZ_CHECK(!write_library_file(file, library));
    const LoadedLibrary loaded = load_library_file(file);
    TAVRIN_FUZZ_CHECK(!loaded.set_aside_needed);
    TAVRIN_FUZZ_CHECK(same_library(library, loaded.library));
}

}  // namespace tavrin::fuzz
