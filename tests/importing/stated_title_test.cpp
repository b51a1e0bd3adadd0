/*
 * Reads a game's title from what ships with it: a bundle's jsdos.json first, then a FILE_ID.DIZ
 * cleaned by diz_title. Both give no value when nothing usable is stated.
 */
#include "importing/stated_title.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::TempDir;
using test::write_file;

TEST(DizTitle, TakesTheFirstLineWithWordsWithoutItsDecoration) {
    // Only the first line with content counts: the drawn "DARK" line ends the search although
    // "Dark Ages" follows. Elsewhere the bracketed part wins, text after "|" is cut and runs of
    // spaces shrink to one.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Commander Keen 4: Secret of the Oracle\r\nby id Software\r\n", "Commander Keen 4: Secret of the Oracle"},
        {"\r\n====================\r\n  -=[ Jill of the Jungle ]=-  \r\n", "Jill of the Jungle"},
        {"<Pyramid Solitaire> - the card game\x1a", "Pyramid Solitaire"},
        {"Wolf3D   v1.4 | shareware", "Wolf3D v1.4"},
        {"\xb0\xb1\xb2 DARK \xb2\xb1\xb0\r\nDark Ages\r\n", std::nullopt},  // drawn: nothing to read
        {"A very long first line that goes on to tell the whole story of the game", std::nullopt},
        {"\r\n\r\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(diz_title(text), expected) << text;
    }
}

// The steps build on each other: each file added changes which source wins.
TEST(TitleStatedIn, ABundlesTitleComesBeforeTheDizAndAFolderDeeperCounts) {
    const TempDir dir;
    EXPECT_EQ(title_stated_in(dir.path()), std::nullopt);
    write_file(dir / "GAME" / "FILE_ID.DIZ", "Star Goose\r\n");
    EXPECT_EQ(title_stated_in(dir.path()), "Star Goose") << "the one folder the game folder holds";
    write_file(dir / "README.TXT", "");
    EXPECT_EQ(title_stated_in(dir.path()), std::nullopt) << "a folder beside other files is not the game's";
    write_file(dir / "file_id.diz", "Star Goose!\n");
    EXPECT_EQ(title_stated_in(dir.path()), "Star Goose!");
    write_file(dir / ".jsdos" / "jsdos.json", R"json({"title": "Star  Goose (1988)"})json");
    EXPECT_EQ(title_stated_in(dir.path()), "Star Goose (1988)");
    // A title that is not a string is passed over, so the DIZ speaks again.
    write_file(dir / ".jsdos" / "jsdos.json", R"json({"title": 3})json");
    EXPECT_EQ(title_stated_in(dir.path()), "Star Goose!");
}

}  // namespace
}  // namespace tavrin
