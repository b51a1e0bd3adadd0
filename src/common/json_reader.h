#pragma once

#include <simdjson.h>

#include "common/json.h"

namespace tavrin {

// How an object that names a member twice is read.
enum class RepeatedMember {
    FirstCounts,         // the first value, the later ones dropped
    LastValueFirstPlace  // the last value, in the place of the first
};

// Builds an order-keeping record from a simdjson On-Demand value, reading it
// whole. Integers beyond 64 bits become floating-point numbers.
simdjson::error_code read_json_value(simdjson::ondemand::value value, Json& out, RepeatedMember repeated);
simdjson::error_code read_json_object(simdjson::ondemand::object object, Json& out, RepeatedMember repeated);

// True when the document has been read to its end (nothing after its value).
bool at_document_end(simdjson::ondemand::document& doc);

}  // namespace tavrin
