#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "app/program.h"
#include "app/single_window.h"
#include "common/paths.h"

namespace tavrin {

// How long a later start waits for the window open on its library to take
// its paths.
inline constexpr int HAND_OVER_TIMEOUT_MS = 5000;

// What a start of the program comes to.
struct Started {
    std::unique_ptr<SingleWindow> single_window;  // held while the window is open
    std::unique_ptr<Program> program;             // the window and all it works with, when this start opened one
    int exit_code = 0;                            // without a window: 0 when the paths were handed over, else 1
};

// Opens the main window over the program's locations (making the folder of
// the user's files first when it is missing) and imports the paths `given`
// (absolute) as dropped ones. When a window is already open on the library,
// the paths go to it instead and no window opens. When the locations cannot
// be known, that folder cannot be made, or the open window does not answer
// within `hand_over_timeout_ms`, an error message says why and no window
// opens: the program then stops.
Started start_app(const ProgramPaths& located, const std::vector<std::filesystem::path>& given,
                  ui::Platform& platform, int hand_over_timeout_ms = HAND_OVER_TIMEOUT_MS);

}  // namespace tavrin
