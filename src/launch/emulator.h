#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/dosbox_flavor.h"
#include "common/paths.h"

namespace tavrin {

// Where the emulator was found: the program to start (a full path, or a bare
// name that PATH resolves when it is started) and the arguments that go
// between it and "-conf".
struct EmulatorLocation {
    std::string program;
    std::vector<std::string> leading_args;

    bool operator==(const EmulatorLocation&) const = default;
};

// Every DOSBox there is, in the order they are looked for: the Windows build
// beside the program, the unpacked DOSBox Staging beside the program (made
// executable on every call), then each program of the known names on PATH,
// the first of a name as that bare name and any later one (another DOSBox
// further down PATH) by its full path. Looked for once per run.
std::vector<EmulatorLocation> find_emulators(const Paths& paths);

// The first of them; nothing when there is none.
std::optional<EmulatorLocation> find_dosbox(const Paths& paths);

// The emulators a launch chooses from: the user's own program first, when
// `own_program` names one that exists, then those found at start.
std::vector<EmulatorLocation> emulator_candidates(const std::string& own_program,
                                                  const std::vector<EmulatorLocation>& found);

// Where a DOSBox is looked for, as one line for a message.
std::string emulator_places(const Paths& paths, const std::string& own_program);

// The emulator a game runs in. `wanted`: the first candidate of that family,
// nothing when there is none. No `wanted`: the first candidate when it is the
// user's own program (`first_is_own`), else DOSBox Staging when there is one,
// else the first candidate. `flavor_of` tells a candidate's family (it may
// ask the program).
std::optional<EmulatorLocation> choose_emulator(const std::vector<EmulatorLocation>& candidates,
                                                std::optional<DosboxFlavor> wanted,
                                                const std::function<DosboxFlavor(const EmulatorLocation&)>& flavor_of,
                                                bool first_is_own = false);

// The family a game asks for: its "emulator" field ("staging" or "classic"),
// else the user's `preference`; nothing when neither says.
std::optional<DosboxFlavor> wanted_emulator(const std::string* field, std::optional<DosboxFlavor> preference);

}  // namespace tavrin
