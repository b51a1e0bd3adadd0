#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/paths.h"

namespace tavrin {

// Where the emulator was found: the program to start (a full path, or a bare
// name that PATH resolves when it is started) and the arguments that go
// between it and "-conf".
struct EmulatorLocation {
    std::string program;
    std::vector<std::string> leading_args;
};

// Looks for DOSBox once per run: the Windows build beside the program, the
// unpacked DOSBox Staging beside the program (made executable on every call),
// then the known names on PATH. Nothing when none is there.
std::optional<EmulatorLocation> find_dosbox(const Paths& paths);

}  // namespace tavrin
