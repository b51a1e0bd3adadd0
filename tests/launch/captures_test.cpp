/*
 * Checks where a game's captures go and which file there counts as its latest screenshot. The
 * folder depends on whether the game lies below the games folder.
 */
#include "launch/captures.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

TEST(CapturesFolder, IsTheGamesOwnInTheGamesFolderAndTheProgramsOtherwise) {
    const fs::path games = "/t/games";
    const fs::path captures = "/t/captures";
    // An id of ".." or an empty one is replaced by "game", so the result stays a folder below the
    // program's captures.
    const struct {
        const char* id;
        const char* folder;
        const char* expected;
    } cases[] = {
        {"doom", "/t/games/doom", "/t/games/doom/captures"},
        {"wc3", "/home/me/dos/wc3", "/t/captures/wc3"},
        {"games", "/t/games", "/t/captures/games"},  // the games folder itself is not a game's
        {"..", "/elsewhere", "/t/captures/game"},
        {"", "/elsewhere", "/t/captures/game"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(captures_folder(Json{{"id", c.id}, {"extracted_path", c.folder}}, games, captures),
                  fs::path(c.expected))
            << c.folder;
    }
}

TEST(LatestScreenshot, IsTheNewestPngAndNothingWithoutOne) {
    const TempDir dir;
    EXPECT_FALSE(latest_screenshot(dir / "missing"));
    write_file(dir / "doom_000.wav");
    write_file(dir / "notes.txt");
    EXPECT_FALSE(latest_screenshot(dir.path()));

    // Times are set by hand so that the newest is the middle file, with its extension in capitals;
    // neither name order nor creation order would find it.
    const auto written = fs::file_time_type::clock::now();
    write_file(dir / "doom_000.png");
    write_file(dir / "doom_001.PNG");
    write_file(dir / "doom_002.png");
    // Keeps its creation time, about `written`, so it would compete if folders counted.
    fs::create_directory(dir / "older.png");  // a folder is no screenshot
    fs::last_write_time(dir / "doom_000.png", written - std::chrono::hours(2));
    fs::last_write_time(dir / "doom_001.PNG", written);
    fs::last_write_time(dir / "doom_002.png", written - std::chrono::hours(1));
    EXPECT_EQ(latest_screenshot(dir.path()), dir / "doom_001.PNG");
}

}  // namespace
}  // namespace tavrin
