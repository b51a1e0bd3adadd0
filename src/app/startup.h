#pragma once

#include <memory>
#include <optional>

#include "app/app.h"
#include "common/paths.h"

namespace tavrin {

// The main window over the program's locations, shown. When the program
// could not tell its own folder (`paths` is empty) it says so in an error
// message instead, and there is no window: the program then stops.
std::unique_ptr<App> start_app(const std::optional<Paths>& paths, ui::Platform& platform);

}  // namespace tavrin
