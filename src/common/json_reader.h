#pragma once

#include <simdjson.h>

#include "common/json.h"

namespace tavrin {

// Deeper nesting than this is refused: neither the library nor the games
// database comes anywhere near it, and a reader that descends one level per
// call must stop long before the stack ends.
constexpr size_t MAX_JSON_DEPTH = 256;

// How an object that names a member twice is read.
enum class RepeatedMember {
    FirstCounts,         // the first value, the later ones dropped
    LastValueFirstPlace  // the last value, in the place of the first
};

// Builds an order-keeping record from a simdjson On-Demand value, reading it
// whole. Integers beyond 64 bits become floating-point numbers. Texts may
// carry the escapes \udc80 to \udcff, each standing for one byte that is not
// part of valid UTF-8 (as the library file writes them). Nesting deeper than
// MAX_JSON_DEPTH gives DEPTH_ERROR.
simdjson::error_code read_json_value(simdjson::ondemand::value value, Json& out, RepeatedMember repeated);
simdjson::error_code read_json_object(simdjson::ondemand::object object, Json& out, RepeatedMember repeated);

// True when the document has been read to its end (nothing after its value).
bool at_document_end(simdjson::ondemand::document& doc);

}  // namespace tavrin
