// A library file as the program finds it at start: whatever it holds, it is
// read or set aside, never a crash; what is read is written back unchanged.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "library/library_file.h"
#include "library_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrin;
    const std::string text(fuzz::as_text(data, size));
    const std::filesystem::path file = fuzz::scratch_dir() / "found.json";
    fuzz::write_file(file, text);
    const LoadedLibrary loaded = load_library_file(file);
    const std::optional<Library> parsed = parse_library(text);
    // The file and its text are read alike.
    TAVRIN_FUZZ_CHECK(loaded.set_aside_needed == !parsed.has_value());
    if (parsed) {
        TAVRIN_FUZZ_CHECK(parsed->size() == loaded.library.size());
        fuzz::check_round_trip(loaded.library);
    }
    return 0;
}
