#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tavrin::bench {

// Runs a program to its end with its output thrown away and the environment
// of this process; its exit status, or -1 when it could not run or did not
// exit on its own.
int run_to_end(std::vector<std::string> args);

// Processor time of the children that have ended (with the children they
// waited for), in milliseconds. On a busy machine a process's wall time
// mostly measures waiting for a processor; its own time does not.
double children_cpu_ms();

// Runs a program to its end through `peak_rss` (see peak_rss.cpp); the most
// memory it held at once, in kilobytes, or nothing when it failed.
std::optional<long> run_for_peak_kb(const std::string& peak_rss, const std::vector<std::string>& args);

}  // namespace tavrin::bench
