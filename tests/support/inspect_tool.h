#pragma once

#include <string>
#include <vector>

#include "common/process.h"

namespace tavrin::test {

// Runs the built tavrin_inspect with the given arguments, its output captured.
ProcessResult run_inspect(const std::vector<std::string>& args);

}  // namespace tavrin::test
