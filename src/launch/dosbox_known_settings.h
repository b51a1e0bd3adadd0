#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/dosbox_flavor.h"
#include "common/dosbox_setting.h"

namespace tavrin {

// Every section and key of the emulator's own default configuration, in its
// order (classic DOSBox 0.74's "config -writeconf", DOSBox Staging 0.82's
// primary configuration file).
std::vector<std::pair<std::string_view, std::string_view>> dosbox_known_settings(DosboxFlavor flavor);

bool dosbox_knows(DosboxFlavor flavor, std::string_view section, std::string_view key);

// The setting as the emulator of `flavor` reads it: as it stands when that
// emulator knows its key, under the other emulator's name for the same thing
// (classic DOSBox's [speaker] disney=true is Staging's lpt_dac=disney), with
// the value translated where the two spell it differently; nothing when the
// emulator has no such setting.
std::optional<DosboxSetting> setting_for_flavor(const DosboxSetting& setting, DosboxFlavor flavor);

}  // namespace tavrin
