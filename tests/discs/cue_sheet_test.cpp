/*
 * Checks when a CUE sheet needs a changed copy for DOSBox and what that copy says. Each case
 * writes its text as Game.cue beside the same three track files and compares the whole result of
 * cue_sheet_for_dosbox; no value means that the sheet can be mounted as it is or that nothing
 * could be mended.
 */
#include "discs/cue_sheet.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::write_file;

// DOSBox finds a FILE as written or from the sheet's folder, in the exact
// case; a sheet it would not mount gets a copy, lying elsewhere, that names
// by their paths the files beside the sheet.
TEST(CueSheetForDosbox, CopyNamesByTheirPathsTheFilesBesideTheSheet) {
    test::TempDir dir;
    const fs::path game = dir / "my game";
    write_file(game / "Game (Track 1).bin", "data");
    write_file(game / "Game (Track 2).bin", "audio");
    write_file(game / "sub" / "Track.bin", "data");
    // The temporary folder's path is known only at run time, so the expected sheets are put
    // together from these.
    const std::string one = (game / "Game (Track 1).bin").string();
    const std::string two = (game / "Game (Track 2).bin").string();
    const std::string sub = (game / "sub/Track.bin").string();
    // The result is compared character by character, so the \r\n endings and the TRACK and INDEX
    // lines have to come through unchanged.
    const std::string tracks = "  TRACK 01 MODE1/2352\r\n    INDEX 01 00:00:00\r\n";
    const std::string audio = "  TRACK 02 AUDIO\r\n    INDEX 01 00:00:00\r\n";
    // One name that needs mending changes the others too: sub\Track.bin alone gives no copy, but
    // next to "game (track 2).bin" it is written out as a full path, because the copy lies in
    // another folder. A name that matches no file, such as ../x/GAME~1.BIN, stays as written. A
    // FILE line without a TRACK does not count as a sheet, even with its name in the wrong case.
    const struct {
        const char* what;
        std::string sheet;
        std::optional<std::string> for_dosbox;
    } cases[] = {
        {"found as written", "FILE \"Game (Track 1).bin\" BINARY\r\n" + tracks, std::nullopt},
        {"found from the sheet's folder, a backslash read as a slash", "FILE \"sub\\Track.bin\" BINARY\r\n" + tracks,
         std::nullopt},
        {"another case",
         "REM x\r\nFILE \"GAME (TRACK 1).BIN\" BINARY\r\n" + tracks + "FILE \"Game (Track 2).bin\" BINARY\r\n" + audio,
         "REM x\r\nFILE \"" + one + "\" BINARY\r\n" + tracks + "FILE \"" + two + "\" BINARY\r\n" + audio},
        {"another case, and one found from the sheet's folder with a backslash",
         "FILE \"sub\\Track.bin\" BINARY\r\n" + tracks + "FILE \"game (track 2).bin\" BINARY\r\n" + audio,
         "FILE \"" + sub + "\" BINARY\r\n" + tracks + "FILE \"" + two + "\" BINARY\r\n" + audio},
        {"another case, and one named by its path",
         "FILE \"" + one + "\" BINARY\r\n" + tracks + "FILE \"GAME (TRACK 2).BIN\" BINARY\r\n" + audio,
         "FILE \"" + one + "\" BINARY\r\n" + tracks + "FILE \"" + two + "\" BINARY\r\n" + audio},
        {"a path of where it was made, an unquoted name",
         "FILE \"C:\\GAMES\\Game (Track 1).bin\" BINARY\r\n" + tracks + "FILE ../x/GAME~1.BIN WAVE\r\n" + audio,
         "FILE \"" + one + "\" BINARY\r\n" + tracks + "FILE ../x/GAME~1.BIN WAVE\r\n" + audio},
        {"missing everywhere: left as it is", "FILE \"C:\\GAMES\\gone.bin\" BINARY\r\n" + tracks, std::nullopt},
        {"not a sheet", "FILE \"GAME (TRACK 1).BIN\" BINARY\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same sheet, while the track files stay as they are.
        write_file(game / "Game.cue", c.sheet);
        EXPECT_EQ(cue_sheet_for_dosbox(game / "Game.cue"), c.for_dosbox);
    }
}

}  // namespace
}  // namespace tavrin
