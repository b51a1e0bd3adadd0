#pragma once

#include <QString>
#include <optional>

#include "common/paths.h"
#include "launch/emulator.h"

namespace tavrin {

// The program's version, as it was built.
QString program_version();

// Help -> About: the program, its version and, in words, where it keeps and
// finds its files (what `tavrin_inspect paths` prints).
QString about_text(const Paths& paths, const std::optional<EmulatorLocation>& dosbox);

}  // namespace tavrin
