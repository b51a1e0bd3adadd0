/*
 * Checks which files in a game folder are taken for CD images, going by name alone, as the files
 * here hold a single letter. Real images are looked for at any depth and listed in character
 * order; only when there are none does a linked folder with a disc's name count, and then just its
 * top level. Anything that can't be listed gives an empty result, and the last test checks the
 * same list as the inspect command prints it.
 */
#include "import/cd_source.h"

#include <gtest/gtest.h>

#include "common/process.h"
#include "library/entry.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::write_file;

TEST(DetectCdSource, FindsImagesAtAnyDepthSortedByCharacterOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::vector<std::string> found;  // relative to the game folder
    };
    // An ending counts in all lower or all upper case, so a.Iso is passed over. Comparing
    // characters puts disc10 before disc2, as 1 sorts before 2, and an upper-case A before a
    // lower-case b.
    const std::vector<Case> cases = {
        {"both cases of every extension",
         {"a.iso", "b.ISO", "c.bin", "d.BIN", "e.cue", "f.CUE", "g.img", "h.IMG", "i.mdf", "j.MDF", "readme.txt"},
         {"a.iso", "b.ISO", "c.bin", "d.BIN", "e.cue", "f.CUE", "g.img", "h.IMG", "i.mdf", "j.MDF"}},
        {"mixed-case endings are not images", {"a.Iso", "b.iSO", "c.Bin", "d.cUE"}, {}},
        {"character order, not numbers", {"disc2.iso", "disc10.iso"}, {"disc10.iso", "disc2.iso"}},
        {"a BIN/CUE pair, the .bin first", {"game.cue", "game.bin"}, {"game.bin", "game.cue"}},
        {"upper case sorts before lower case", {"b.iso", "A.ISO"}, {"A.ISO", "b.iso"}},
        {"CD1 before CD2, at any depth",
         {"CD2/GAME.ISO", "CD1/GAME.ISO", "x/y/z/deep.img"},
         {"CD1/GAME.ISO", "CD2/GAME.ISO", "x/y/z/deep.img"}},
        {"nothing at all", {"GAME.EXE"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, or images of earlier cases would turn up in later results.
        test::TempDir dir;
        for (const std::string& f : c.files) {
            write_file(dir / f, "x");
        }
        std::vector<std::string> expected;
        for (const std::string& f : c.found) {
            expected.push_back((dir / f).string());
        }
        // Vectors are compared element by element, so the order is checked as well as the set of
        // files.
        EXPECT_EQ(detect_cd_source(dir.path()), expected);
    }
}

TEST(DetectCdSource, ADiscFolderLinkedFromElsewhereIsFoundOnlyUnderADiscName) {
    test::TempDir dir;
    const fs::path game = dir / "game";
    write_file(dir / "store" / "one" / "B.ISO", "x");
    write_file(dir / "store" / "one" / "a.iso", "x");
    write_file(dir / "store" / "one" / "deeper" / "c.iso", "x");
    write_file(dir / "store" / "two" / "z.iso", "x");
    fs::create_directories(game);
    fs::create_directory_symlink(dir / "store" / "two", game / "extras");  // not a disc name: never looked at
    EXPECT_TRUE(detect_cd_source(game).empty());

    // The mixed-case Cd1 counts as a disc name, so case is ignored here, unlike for the endings of
    // the files.
    fs::create_directory_symlink(dir / "store" / "one", game / "Cd1");
    // Not recursive: the image one folder further down stays out.
    EXPECT_EQ(detect_cd_source(game),
              (std::vector<std::string>{(game / "Cd1" / "B.ISO").string(), (game / "Cd1" / "a.iso").string()}));

    // A real image anywhere wins over the linked folder.
    write_file(game / "data" / "own.iso", "x");
    // The linked folder is only a fallback: one image found by the ordinary walk is enough to
    // leave both of its images out.
    EXPECT_EQ(detect_cd_source(game), (std::vector<std::string>{(game / "data" / "own.iso").string()}));
}

TEST(DetectCdSource, FolderNamedLikeAnImageAndUnlistableFoldersGiveNothing) {
    test::TempDir dir;
    // A folder with an image's ending is not an image, whatever its name promises.
    fs::create_directories(dir / "game" / "disc.iso");
    EXPECT_TRUE(detect_cd_source(dir / "game").empty());
    EXPECT_TRUE(detect_cd_source(dir / "missing").empty());
    write_file(dir / "file.iso", "x");
    // Given an image file in place of a folder, the search returns nothing rather than that file.
    EXPECT_TRUE(detect_cd_source(dir / "file.iso").empty());
}

TEST(InspectCdImages, PrintsTheListAsJson) {
    test::TempDir dir;
    write_file(dir / "cd" / "disc2.iso", "x");
    write_file(dir / "cd" / "disc10.iso", "x");
    // The command is given the parent of cd, so it has to search below the folder it is named.
    const ProcessResult out = run_process({TAVRIN_INSPECT, "cd-images", dir.path().string()}, ProcessIo::Capture);
    ASSERT_TRUE(out.succeeded()) << out.err;
    // The printed array keeps the order of the search, with disc10 ahead of disc2.
    EXPECT_EQ(Json::parse(out.out),
              Json::array({(dir / "cd" / "disc10.iso").string(), (dir / "cd" / "disc2.iso").string()}));
}

}  // namespace
}  // namespace tavrin
