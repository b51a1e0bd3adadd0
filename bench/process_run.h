#pragma once

#include <string>
#include <vector>

namespace tavrin::bench {

// Runs a program to its end with its output thrown away and the environment
// of this process; its exit status, or -1 when it could not run or did not
// exit on its own.
int run_to_end(std::vector<std::string> args);

}  // namespace tavrin::bench
