#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Nearest of the memory sizes DOSBox offers (1 to 384 MB); a tie goes to the
// smaller size.
int snap_memsize(long long megabytes);
inline constexpr int LEAST_MEMSIZE = 1;
inline constexpr int MOST_MEMSIZE = 384;

// A decimal whole number, with blanks around it and one leading sign allowed;
// nothing for any other text (empty, a fraction, letters, out of range).
std::optional<long long> parse_whole_number(std::string_view text);

// "my_game-2" -> "My Game 2": '-' and '_' become blanks and each run of
// letters is capitalised.
std::string display_name_from_folder(const std::string& folder_name);

// A game's name from its archive's or folder's name, its words split the way
// they are written: "LordOfTheRings" -> "Lord Of The Rings", "XCOMUfo" ->
// "Xcom Ufo", then as display_name_from_folder. A name in one case keeps its
// letters together ("lordoftherings" -> "Lordoftherings").
std::string tidy_game_name(const std::string& file_name);

}  // namespace tavrin
