#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// The title a FILE_ID.DIZ states: its first line that has words (lines of
// decoration alone are passed over), without the decoration around it and
// the description after a dash. Nothing when that line is not plain text
// (drawn in the DOS character set), or too long to be a title.
std::optional<std::string> diz_title(std::string_view text);

// The title a game's own files state: a js-dos bundle's `.jsdos/jsdos.json`
// "title", else the FILE_ID.DIZ of the game folder or of the one folder the
// game folder holds (diz_title). Nothing when neither says.
std::optional<std::string> title_stated_in(const std::filesystem::path& game_folder);

}  // namespace tavrin
