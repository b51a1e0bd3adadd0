#pragma once

#include <nlohmann/json.hpp>

namespace tavrin {

// Order-keeping JSON records: library entries keep their fields in the order
// they were written, and controller maps in the order inputs entered them.
using Json = nlohmann::ordered_json;

}  // namespace tavrin
