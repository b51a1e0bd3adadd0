#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/process.h"
#include "library/entry.h"

namespace tavrin {

// A run that ends this soon after its start did not let the game play: the
// program stopped at once, or DOSBox gave up on it.
inline constexpr std::chrono::seconds QUICK_END{3};

// Why the game cannot run as it stands: its folder, or the program in it,
// is not there (moved or deleted). Nothing when both are, and for a disc
// game, whose program lies on its disc.
std::optional<std::string> missing_game_files(const Json& entry);

// Whether the end of a run says the game did not run as it should: it ended
// within QUICK_END, DOSBox could not start or did not exit well, or what it
// printed (`said`) reports an error of its own.
bool run_went_wrong(const ProcessResult& run, std::chrono::milliseconds ran, const std::string& said);

// The last lines worth reading of what the emulator printed: its reports of
// an end on an error when there are any, else the lines that complain;
// without the time stamps, back traces and the sound system's complaints
// about devices a desktop may lack. At most `most` lines, the last ones.
std::vector<std::string> last_words(const std::string& said, size_t most = 4);

// How long a run lasted, in words ("less than a second", "2 seconds",
// "3 minutes 5 seconds").
std::string run_length_text(std::chrono::milliseconds ran);

// The last `most_bytes` of a file, or nothing when it cannot be read.
std::string file_tail(const std::filesystem::path& file, size_t most_bytes = 16 * 1024);

}  // namespace tavrin
