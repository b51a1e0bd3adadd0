#pragma once

#include <string>
#include <vector>

namespace tavrin::fuzz {

// What the disc executable list promises whatever the image: upper-case
// names of EXE, BAT and COM files, each once, EXE before BAT before COM.
void check_disc_exes(const std::vector<std::string>& exes);

}  // namespace tavrin::fuzz
