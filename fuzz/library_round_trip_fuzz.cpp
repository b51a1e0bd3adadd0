// Libraries built from the fuzzer's bytes, as the program may hold them:
// names and paths of any bytes (Latin-1 folder names included), fields the
// program does not know, values of any type. Each one written and read back
// is the library that was written.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "library/entry.h"
#include "library_checks.h"

namespace {

using tavrin::Json;

constexpr int MAX_DEPTH = 4;
constexpr size_t MAX_ITEMS = 6;

Json fuzzed_value(FuzzedDataProvider& in, int depth) {
    switch (in.ConsumeIntegralInRange<int>(0, depth < MAX_DEPTH ? 7 : 5)) {
        case 0:
            return in.ConsumeRandomLengthString(64);
        case 1:
            return in.ConsumeIntegral<int64_t>();
        case 2:
            return in.ConsumeIntegral<uint64_t>();
        case 3:
            return in.ConsumeBool();
        case 4: {
            const double d = in.ConsumeFloatingPoint<double>();
            // The library never holds what JSON cannot write.
            return std::isfinite(d) ? Json(d) : Json(nullptr);
        }
        case 5:
            return nullptr;
        case 6: {
            Json array = Json::array();
            for (size_t n = in.ConsumeIntegralInRange<size_t>(0, MAX_ITEMS); n > 0; --n) {
                array.push_back(fuzzed_value(in, depth + 1));
            }
            return array;
        }
        default: {
            Json object = Json::object();
            for (size_t n = in.ConsumeIntegralInRange<size_t>(0, MAX_ITEMS); n > 0; --n) {
                object[in.ConsumeRandomLengthString(16)] = fuzzed_value(in, depth + 1);
            }
            return object;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavrin;
    FuzzedDataProvider in(data, size);
    Library library;
    for (size_t entries = in.ConsumeIntegralInRange<size_t>(0, MAX_ITEMS); entries > 0; --entries) {
        Json entry = Json::object();
        for (const char* field : {"id", "name", "archive_name", "extracted_path", "exe_path"}) {
            entry[field] = in.ConsumeRandomLengthString(48);
        }
        for (size_t extra = in.ConsumeIntegralInRange<size_t>(0, MAX_ITEMS); extra > 0; --extra) {
            entry[in.ConsumeRandomLengthString(16)] = fuzzed_value(in, 1);
        }
        library.push_back(make_entry(std::move(entry)));
    }
    fuzz::check_round_trip(library);
    return 0;
}
