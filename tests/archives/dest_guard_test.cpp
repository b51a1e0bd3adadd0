// Where links lead, and the clean-up of a destination after an outside tool.
#include "archives/dest_guard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/fs_paths.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A destination with sub/deep and sub/file.txt, beside an "outside" folder that must survive. The
// constructor body runs after the members are initialised, so dest_ already holds its value when
// the folders are created.
class DestGuardTest : public ::testing::Test {
protected:
    DestGuardTest() {
        fs::create_directories(dest_ / "sub" / "deep");
        test::write_file(dest_ / "sub" / "file.txt", "f");
        test::write_file(tmp_ / "outside" / "keep.txt", "outside");
    }

    // The target is stored as plain text and need not exist; a relative one counts from the folder
    // that holds the link, not from dest_.
    void link(const std::string& name, const std::string& target) const { fs::create_symlink(target, dest_ / name); }

    const TempDir tmp_;
    // Built from tmp_, so it must stay declared after it: members are initialised in the order of
    // declaration.
    const fs::path dest_ = resolved(tmp_ / "dest");
};

TEST_F(DestGuardTest, TargetsAreFollowedStepByStepThroughLinks) {
    link("to_sub", "sub");
    link("chain", "to_sub/deep");
    link("to_top", ".");
    link("loop_a", "loop_b");
    link("loop_b", "loop_a");
    link("escape", "..");
    const std::string dest_name = dest_.filename().string();
    const struct {
        const char* from;  // folder of the link, relative to dest
        std::string target;
        bool inside;
    } cases[] = {
        {"", "sub/file.txt", true},
        {"sub", "../sub/file.txt", true},
        {"sub/deep", "../../sub", true},
        {"", ".", true},
        {"", "not/there/yet", true},
        {"", "../" + dest_name + "/sub", true},  // up and straight back
        {"", (dest_ / "sub").string(), true},   // absolute, but inside
        {"", "chain/../file.txt", true},        // chain/.. is sub, physically
        {"", "..", false},
        {"sub", "../..", false},
        {"", "/etc", false},
        {"", "../outside/keep.txt", false},
        {"", "to_top/..", false},
        {"", "to_sub/../..", false},
        {"", "escape", false},
        {"", "escape/" + dest_name, true},   // up through a link and straight back
        {"", "loop_a", false},
        {"", "missing/../../x", false},
        {"sub", "missing/../../../outside", false},
    };
    for (const auto& c : cases) {
        // An empty folder is taken as dest_ itself, because dest_ / "" would add a trailing
        // separator to the path.
        const fs::path from = std::string(c.from).empty() ? dest_ : dest_ / c.from;
        // Shortening the text alone would give wrong answers: "to_top/.." looks like dest, but
        // to_top is "." and the ".." then climbs out. In "missing/../../x" the missing name counts
        // as a folder, so the second ".." leaves.
        EXPECT_EQ(link_target_stays_inside(dest_, from, c.target), c.inside) << c.from << " -> " << c.target;
    }
}

TEST_F(DestGuardTest, SweepRemovesLinksLeadingOutAndEverythingThatIsNoFileFolderOrLink) {
    link("inside", "sub/file.txt");
    link("dangling_inside", "later/file");
    link("out_abs", (tmp_ / "outside").string());
    link("out_rel", "../outside/keep.txt");
    // The target of via is a name inside dest, and only following out_rel shows that it leads out.
    // If out_rel were deleted before via was judged, via would look like a dangling link to the
    // inside, which is kept.
    link("via", "out_rel");
    link("sub/deep/up", "../../../outside");
    ASSERT_EQ(::mkfifo((dest_ / "pipe").c_str(), 0644), 0);
    fs::create_directories(dest_ / "locked");
    fs::create_symlink("../../outside", dest_ / "locked" / "hidden");
    // An ordinary user cannot list this folder now, so the sweep has to regain access before it
    // can find the link in it.
    fs::permissions(dest_ / "locked", fs::perms::none);

    sweep_destination(tmp_ / "dest");

    EXPECT_TRUE(fs::is_symlink(dest_ / "inside"));
    EXPECT_TRUE(fs::is_symlink(dest_ / "dangling_inside"));
    for (const char* gone : {"out_abs", "out_rel", "via", "sub/deep/up", "pipe", "locked/hidden"}) {
        // symlink_status looks at the name itself; following the link would report a dangling one
        // as gone while it is still there.
        EXPECT_FALSE(fs::exists(fs::symlink_status(dest_ / gone))) << gone;
    }
    EXPECT_EQ(test::read_file(dest_ / "sub" / "file.txt"), "f");
    EXPECT_EQ(test::read_file(tmp_ / "outside" / "keep.txt"), "outside");
}

TEST_F(DestGuardTest, SweepOfAMissingFolderDoesNothing) {
    EXPECT_NO_THROW(sweep_destination(tmp_ / "nothing_here"));
    EXPECT_FALSE(fs::exists(tmp_ / "nothing_here"));
}

TEST_F(DestGuardTest, ListedLinksLeadingOutAreRemovedAndOthersLeftAlone) {
    link("good", "sub");
    link("bad", "../outside");

    // A regular file and a name that does not exist are listed too: the first must be kept and the
    // second must cause no error.
    remove_links_leading_out(dest_, {dest_ / "good", dest_ / "bad", dest_ / "sub" / "file.txt", dest_ / "gone"});

    EXPECT_TRUE(fs::is_symlink(dest_ / "good"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dest_ / "bad")));
    EXPECT_TRUE(fs::is_regular_file(dest_ / "sub" / "file.txt"));
}

}  // namespace
}  // namespace tavrin
