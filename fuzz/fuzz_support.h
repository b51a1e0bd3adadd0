#pragma once

// What the fuzz targets share: a scratch folder for the files they hand to
// the code under test, and a way to stop on a broken promise.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>

namespace tavrin::fuzz {

// A folder of this process's own, on /dev/shm where there is one (the
// targets write a file or more per input), removed when the process ends.
const std::filesystem::path& scratch_dir();

// Replaces the file with exactly these bytes.
void write_file(const std::filesystem::path& file, std::string_view bytes);

// The fuzzer's input as text.
inline std::string_view as_text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The text before the first `separator` and the text after it; all of it
// and nothing when there is none.
std::pair<std::string_view, std::string_view> split_at(std::string_view text, char separator);

// Ends the run with a report naming the promise the code broke, so that
// libFuzzer keeps the input that broke it.
[[noreturn]] void broken(const char* promise);

#define TAVRIN_FUZZ_CHECK(condition)            \
    do {                                        \
        if (!(condition)) {                     \
            ::tavrin::fuzz::broken(#condition); \
        }                                       \
    } while (false)

}  // namespace tavrin::fuzz
