/*
 * Tables of inputs and expected results pin down how numbers and names from outside become values
 * the program can use. Each test walks its table and prints the failing input, so a new edge case
 * is one more row. No state is shared between tests or rows.
 */
#include "common/game_values.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavrin {
namespace {

// On a tie the smaller size wins: 320 is 64 away from both 256 and 384 and gives 256. The 64-bit
// minimum also guards the distance arithmetic, since subtracting it from a size would overflow.
TEST(SnapMemsize, PicksNearestSizeAndSmallerOnTie) {
    const std::pair<long long, int> cases[] = {
        {0, 1}, {1, 1}, {3, 2}, {20, 16}, {24, 16}, {48, 32}, {100, 128},
        {320, 256}, {500, 384}, {1000, 384}, {-5, 1},
        // A hand-edited library may hold any 64-bit number.
        {std::numeric_limits<long long>::min(), 1}, {std::numeric_limits<long long>::max(), 384},
    };
    for (const auto& [mb, expected] : cases) {
        EXPECT_EQ(snap_memsize(mb), expected) << mb;
    }
}

// The last row has twenty digits, more than a long long holds, and must give nothing rather than a
// clamped number.
TEST(WholeNumber, TakesBlanksAroundAndOneSignButNothingElse) {
    constexpr std::optional<long long> NONE;
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"32", 32},     {" 32 ", 32},  {"\t-4\n", -4}, {"+8", 8},
        {"0", 0},       {"", NONE},    {"   ", NONE},  {"abc", NONE},
        {"12.5", NONE}, {"3 2", NONE}, {"+-8", NONE},  {"-+8", NONE},
        {"+", NONE},    {"-", NONE},   {"32MB", NONE}, {"99999999999999999999", NONE}};
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(parse_whole_number(text), expected) << text;
    }
}

// Each separator becomes its own space, so two underscores leave two spaces.
TEST(DisplayName, ReplacesSeparatorsAndCapitalisesLetterRuns) {
    const std::pair<const char*, const char*> cases[] = {
        {"my_game-2", "My Game 2"},
        {"doom2_v1", "Doom2 V1"},
        {"DOOM", "Doom"},
        {"x-com__ufo", "X Com  Ufo"},
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // été -> Été
        {"", ""},
    };
    for (const auto& [folder, expected] : cases) {
        EXPECT_EQ(display_name_from_folder(folder), expected) << folder;
    }
}

// A run of capitals ends before the capital that starts a lower-case word: UFOEnemy splits into
// UFO and Enemy, then becomes Ufo Enemy. Digits start no new word.
TEST(TidyGameName, SplitsWordsTheWayTheyAreWritten) {
    const std::pair<const char*, const char*> cases[] = {
        {"LordOfTheRings", "Lord Of The Rings"},
        {"lordoftherings", "Lordoftherings"},  // nothing says where its words end
        {"Mm3", "Mm3"},
        {"darkv_js", "Darkv Js"},
        {"UFOEnemyUnknown", "Ufo Enemy Unknown"},
        {"SimCity2000", "Sim City2000"},
        {"DOOM2", "Doom2"},
        {"Doom II (1994)", "Doom Ii (1994)"},
        {"\xC3\x89t\xC3\xA9"
         "Chaud",
         "\xC3\x89t\xC3\xA9 Chaud"},  // ÉtéChaud
    };
    for (const auto& [file_name, expected] : cases) {
        EXPECT_EQ(tidy_game_name(file_name), expected) << file_name;
    }
}

}  // namespace
}  // namespace tavrin
