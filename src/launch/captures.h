#pragma once

#include <filesystem>
#include <optional>

#include "library/entry.h"

namespace tavrin {

// Where DOSBox puts the screenshots (and other captures) of a game's runs:
// `captures` in the game's folder when the folder is one of the program's
// own (inside `games_dir`); for a game kept in a folder of the user's, which
// the program never writes into, the folder of its id in `captures_dir`.
std::filesystem::path captures_folder(const Json& entry, const std::filesystem::path& games_dir,
                                      const std::filesystem::path& captures_dir);

// The newest PNG file directly in `folder` (the latest screenshot), or
// nothing when it holds none.
std::optional<std::filesystem::path> latest_screenshot(const std::filesystem::path& folder);

}  // namespace tavrin
