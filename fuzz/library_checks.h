#pragma once

#include "library/entry.h"

namespace tavrin::fuzz {

// A library written and read back, as text and through the file, is the
// library that was written, field order and every byte of every text
// included; the text is pure ASCII and ends with its closing bracket.
void check_round_trip(const Library& library);

}  // namespace tavrin::fuzz
