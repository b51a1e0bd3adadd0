#pragma once

#include <string>

namespace tavrin {

// Nearest of the memory sizes DOSBox offers (1 to 384 MB); a tie goes to the
// smaller size.
int snap_memsize(long long megabytes);

// "my_game-2" -> "My Game 2": '-' and '_' become blanks and each run of
// letters is capitalised.
std::string display_name_from_folder(const std::string& folder_name);

}  // namespace tavrin
