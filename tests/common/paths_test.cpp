#include "common/paths.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

TEST(Paths, EveryLocationDerivesFromTheTwoRootFolders) {
    const Paths p = make_paths("/opt/tavrin", "/opt/tavrin/data");
    const std::pair<fs::path, const char*> cases[] = {
        {p.GAMES_DIR, "/opt/tavrin/games"},
        {p.CONTROLLER_MAPS_DIR, "/opt/tavrin/controller_maps"},
        {p.LIBRARY_FILE, "/opt/tavrin/library.json"},
        {p.RUNS_DIR, "/opt/tavrin/runs"},
        {p.TOOLS_DIR, "/opt/tavrin/tools"},
        {p.TOOLS_7ZA, "/opt/tavrin/tools/7za"},
        {p.TOOLS_UNRAR, "/opt/tavrin/tools/rarlinux-x64-722/rar/unrar"},
        {p.DOSBOX_LINUX_PATH,
         "/opt/tavrin/dosbox-staging-linux-x86_64-v0.82.2/dosbox-staging-linux-x86_64-0.82.2-5e2ba/dosbox"},
        {p.DOSBOX_WIN_PATH, "/nonexistent"},
        {p.BUNDLED_MAPPERS_DIR, "/opt/tavrin/dosbox/resources/mapperfiles"},
        {p.LOGO_FILE, "/opt/tavrin/data/logo.png"},
        {p.ICON_FILE, "/opt/tavrin/data/icon.ico"},
        {p.EXODOS_FILE, "/opt/tavrin/data/master_games.json"},
        {p.DOSBOX_CONF, "/opt/tavrin/data/dosbox.conf"},
    };
    for (const auto& [actual, expected] : cases) {
        EXPECT_EQ(actual, fs::path(expected));
    }
}

// The program's folder comes from the link naming the executable; when that
// cannot be read, there is no folder at all rather than the working folder.
TEST(Paths, TheProgramFolderComesFromTheExecutablesLinkOrNowhere) {
    test::TempDir dir;
    fs::create_symlink("/opt/tavrin/tavrin_linux", dir / "absolute");
    fs::create_symlink("tavrin/tavrin_linux", dir / "relative");
    test::write_file(dir / "not_a_link");

    const std::optional<Paths> found = paths_for_executable(dir / "absolute");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->BASE_DIR, fs::path("/opt/tavrin"));
    EXPECT_EQ(found->LIBRARY_FILE, fs::path("/opt/tavrin/library.json"));
    for (const char* link : {"missing", "not_a_link", "relative"}) {
        EXPECT_FALSE(executable_dir(dir / link)) << link;
        EXPECT_FALSE(paths_for_executable(dir / link)) << link;
    }
    // The running program does know its folder.
    EXPECT_EQ(executable_dir(), fs::canonical("/proc/self/exe").parent_path());
}

TEST(Paths, TheProgramFindsItsFilesWhateverTheWorkingFolder) {
    // The companion tool reads the shipped database beside itself.
    test::TempDir dir;
    const std::string out = (dir / "out.json").string();
    ASSERT_EQ(test::shell("cd / && " + test::shell_quote(TAVRIN_INSPECT) + " lookup doom > " + test::shell_quote(out)),
              0);
    EXPECT_NE(test::read_file(out).find("\"key\": \"doom\""), std::string::npos);
}

}  // namespace
}  // namespace tavrin
