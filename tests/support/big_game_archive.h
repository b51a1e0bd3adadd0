#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tavrin::test {

enum class BigArchiveFormat { Zip, TarXz };

// A 200 MB game of 2,000 data files in 40 folders under GAME/, the same
// bytes on every run, with text-like content (about 3:1 under deflate) and
// sizes from 0.2x to 1.8x of the mean. `extra` files (path, content) come
// first. Throws on failure.
void write_big_game_archive(const std::filesystem::path& file, BigArchiveFormat format,
                            const std::vector<std::pair<std::string, std::string>>& extra = {});

}  // namespace tavrin::test
