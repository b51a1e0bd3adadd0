// The Debian package as CPack makes it from the build: what it holds, what it
// depends on, and its desktop entry and AppStream file as their validators
// see them.
#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

#include "common/process.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// The desktop entry, the metainfo file and the four icons share this stem in their names, so all
// of those checks move together when it changes.
constexpr const char* APP_ID = "org.tavrin.Tavrin";

// The lines of a text that hold `part` (or end with it).
std::vector<std::string> lines_with(const std::string& text, const std::string& part, bool at_end = false) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The last occurrence is the one that can end the line. For the part "ab" in "ab ab",
        // rfind gives 3 and 3 + 2 is the line's length of 5; a search from the front would give 0
        // and miss the match.
        const size_t at = line.rfind(part);
        if (at != std::string::npos && (!at_end || at + part.size() == line.size())) {
            out.push_back(line);
        }
    }
    return out;
}

ProcessResult run(const std::vector<std::string>& argv) {
    return run_process(argv, ProcessIo::Capture);
}

TEST(Package, TheDebHoldsTheProgramItsAssetsAndDesktopFilesAndNamesWhatItNeeds) {
    const fs::path deb = fs::path(TAVRIN_BINARY_DIR) / (std::string("tavrin_") + TAVRIN_VERSION + "_amd64.deb");
    // A package left by an earlier build would satisfy the check for the file below even if CPack
    // wrote nothing this time. Removing a file that is not there is no error.
    fs::remove(deb);
    // CPack reads its configuration from the current folder, hence the cd. Both paths are quoted
    // because they pass through a shell.
    ASSERT_EQ(test::shell("cd " + test::shell_quote(TAVRIN_BINARY_DIR) + " && " + test::shell_quote(TAVRIN_CPACK) +
                          " -G DEB >/dev/null"),
              0);
    ASSERT_TRUE(fs::is_regular_file(deb)) << "left in the build folder";

    const ProcessResult listing = run({"dpkg-deb", "-c", deb.string()});
    ASSERT_TRUE(listing.succeeded()) << listing.err;
    struct Expected {
        std::string path;
        char kind;  // the first letter of the mode: '-' a file, 'l' a link
        bool executable;
    };
    const std::string icons = "./usr/share/icons/hicolor/";
    // A link is listed as "name -> target", so its entry checks the target as well. The target is
    // relative: from /usr/bin, ../lib/tavrin/tavrin leads to /usr/lib/tavrin/tavrin.
    const Expected expected[] = {
        {"./usr/lib/tavrin/tavrin", '-', true},
        {"./usr/lib/tavrin/tavrin_inspect", '-', true},
        {"./usr/bin/tavrin -> ../lib/tavrin/tavrin", 'l', false},
        {"./usr/share/tavrin/dosbox.conf", '-', false},
        {"./usr/share/tavrin/master_games.json", '-', false},
        {"./usr/share/tavrin/logo.png", '-', false},
        {"./usr/share/tavrin/icon.ico", '-', false},
        {std::string("./usr/share/applications/") + APP_ID + ".desktop", '-', false},
        {std::string("./usr/share/metainfo/") + APP_ID + ".metainfo.xml", '-', false},
        {icons + "48x48/apps/" + APP_ID + ".png", '-', false},
        {icons + "64x64/apps/" + APP_ID + ".png", '-', false},
        {icons + "128x128/apps/" + APP_ID + ".png", '-', false},
        {icons + "256x256/apps/" + APP_ID + ".png", '-', false},
    };
    for (const Expected& e : expected) {
        // The space ties the path to the start of the name column, and the match at the end keeps
        // "./usr/lib/tavrin/tavrin" from also finding the line of tavrin_inspect.
        const std::vector<std::string> found = lines_with(listing.out, " " + e.path, true);
        ASSERT_EQ(found.size(), 1u) << e.path << "\n" << listing.out;
        EXPECT_EQ(found[0][0], e.kind) << found[0];
        // The nine letters after the kind are the permissions: 0755 for programs, 0644 for the
        // rest. A link's own mode says nothing about its target, so `executable` is not read for
        // links.
        if (e.kind == '-') {
            EXPECT_EQ(found[0].substr(1, 9), e.executable ? "rwxr-xr-x" : "rw-r--r--") << found[0];
        }
        EXPECT_NE(found[0].find("root/root"), std::string::npos) << found[0];
    }
    // Only what the package is for: no tests, benchmarks or folder build.
    EXPECT_TRUE(lines_with(listing.out, "tavrin_linux").empty());
    EXPECT_TRUE(lines_with(listing.out, "_tests").empty());
    EXPECT_TRUE(lines_with(listing.out, "/usr/local").empty());

    // Without field names, -f prints the whole control data, one "Name: value" to a line for the
    // fields read here.
    const ProcessResult fields = run({"dpkg-deb", "-f", deb.string()});
    ASSERT_TRUE(fields.succeeded()) << fields.err;
    for (const std::string& field :
         {std::string("Package: tavrin"), std::string("Version: ") + TAVRIN_VERSION, std::string("Architecture: amd64"),
          std::string("Section: games")}) {
        EXPECT_EQ(lines_with(fields.out, field).size(), 1u) << field << "\n" << fields.out;
    }
    const std::vector<std::string> depends = lines_with(fields.out, "Depends: ");
    ASSERT_EQ(depends.size(), 1u) << fields.out;
    std::vector<std::string> items;
    std::istringstream list(depends[0].substr(depends[0].find(": ") + 2));
    // Commas part the dependencies, and the space after each comma is dropped. Alternatives stay
    // in one item, as in "unrar-free | unrar".
    for (std::string item; std::getline(list, item, ',');) {
        items.push_back(item.substr(item.find_first_not_of(' ')));
    }
    const auto depends_on = [&](const std::string& start) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test: "libc6 (>=" accepts any minimum version but not a package whose name merely begins
        // with libc6.
        return std::any_of(items.begin(), items.end(), [&](const std::string& i) { return i.rfind(start, 0) == 0; });
    };
    // What Tavrin runs and draws with, (found by dpkg-shlibdeps) the
    // libraries it is linked with, and SDL, which it loads to read a pad.
    for (const char* needed : {"dosbox", "p7zip-full", "unrar-free | unrar", "fonts-noto-color-emoji",
                               "fonts-wqy-microhei", "qt6-qpa-plugins", "libc6 (>=", "libqt6widgets6 (>=",
                               "libsdl2-2.0-0 (>="}) {
        EXPECT_TRUE(depends_on(needed)) << needed << "\n" << depends[0];
    }

    test::TempDir dir;
    // Unpacking with -x puts the files in a folder without installing anything, so the validators
    // read the very files that the package carries.
    ASSERT_TRUE(run({"dpkg-deb", "-x", deb.string(), dir.path().string()}).succeeded());
    const ProcessResult desktop =
        run({"desktop-file-validate", (dir / "usr/share/applications" / (std::string(APP_ID) + ".desktop")).string()});
    EXPECT_TRUE(desktop.started) << "desktop-file-validate is installed by scripts/setup.sh";
    EXPECT_TRUE(desktop.succeeded()) << desktop.out << desktop.err;
    // The validator can print warnings and hints and still exit with 0, so silence is asked for as
    // well as success.
    EXPECT_EQ(desktop.out + desktop.err, "");
    // With --no-net the result does not hang on whether the addresses in the metadata can be
    // reached.
    const ProcessResult appstream = run({"appstreamcli", "validate", "--no-net",
                                         (dir / "usr/share/metainfo" / (std::string(APP_ID) + ".metainfo.xml")).string()});
    EXPECT_TRUE(appstream.started) << "appstreamcli is installed by scripts/setup.sh";
    EXPECT_TRUE(appstream.succeeded()) << appstream.out << appstream.err;
    // The programs in the package are stripped of what only a debugger reads.
    const ProcessResult kind = run({"file", "-L", (dir / "usr/lib/tavrin/tavrin").string()});
    // The comma matters: an unstripped program is described as ", not stripped", which holds
    // "stripped" but not ", stripped".
    EXPECT_NE(kind.out.find(", stripped"), std::string::npos) << kind.out;
}

}  // namespace
}  // namespace tavrin
