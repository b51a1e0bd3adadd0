#include "common/fs_paths.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// One folder or file reached by other spellings and through links is the
// same place; other places, and a missing path against an existing one,
// are not; two missing paths compare in resolved form.
TEST(SamePlace, SeesOnePlaceThroughEverySpellingAndLink) {
    test::TempDir dir;
    fs::create_directories(dir / "games" / "doom");
    fs::create_directories(dir / "games" / "keen");
    fs::create_directory_symlink(dir / "games", dir / "linked_games");
    fs::create_directory_symlink(dir / "games" / "doom", dir / "doom_link");
    test::write_file(dir / "doom.zip", "PK");
    fs::create_symlink(dir / "doom.zip", dir / "doom_link.zip");

    const fs::path doom = dir / "games" / "doom";
    struct Case {
        fs::path a;
        fs::path b;
        bool same;
    };
    const Case cases[] = {
        {doom, doom, true},
        {doom, doom.string() + "/", true},
        {doom, dir / "games" / "keen" / ".." / "doom", true},
        {doom, dir / "linked_games" / "doom", true},
        {doom, dir / "doom_link", true},
        {dir / "doom.zip", dir / "doom_link.zip", true},
        {doom, dir / "games" / "keen", false},
        {doom, dir / "games" / "doom-2", false},
        {dir / "games" / "doom-2", doom, false},
        {dir / "games" / "gone", dir / "linked_games" / "gone", true},
        {dir / "games" / "gone", dir / "games" / "also_gone", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SamePlace(c.a)(c.b), c.same) << c.a << " against " << c.b;
        EXPECT_EQ(SamePlace(c.a)(c.b), resolved(c.a) == resolved(c.b)) << c.a << " against " << c.b;
    }
}

}  // namespace
}  // namespace tavrin
