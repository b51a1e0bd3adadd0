// The Debian package as CPack makes it from the build: what it holds, what it
// depends on, what Debian's checker finds in it, its manual pages and
// copyright file, and its desktop entry and AppStream file as their
// validators see them.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "common/json.h"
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

// The package made from the build into the test's own folder (so tests may
// run side by side), and unpacked there.
class Package : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path deb = dir / (std::string("tavrin_") + TAVRIN_VERSION + "_amd64.deb");
    fs::path root = dir / "root";

    void SetUp() override {
        ASSERT_EQ(test::shell("cd " + test::shell_quote(TAVRIN_BINARY_DIR) + " && " + test::shell_quote(TAVRIN_CPACK) +
                              " -G DEB -B " + test::shell_quote(dir.path().string()) + " >/dev/null"),
                  0);
        ASSERT_TRUE(fs::is_regular_file(deb)) << "left in the package folder";
        ASSERT_TRUE(run({"dpkg-deb", "-x", deb.string(), root.string()}).succeeded());
    }

    // A manual page of the package as roff source, with its escaped hyphens
    // plain.
    std::string manual_page(const std::string& program) const {
        const ProcessResult page = run({"gzip", "-dc", (root / "usr/share/man/man1" / (program + ".1.gz")).string()});
        EXPECT_TRUE(page.succeeded()) << page.err;
        std::string text = page.out;
        for (size_t at = 0; (at = text.find("\\-", at)) != std::string::npos;) {
            text.erase(at, 1);
        }
        return text;
    }
};

TEST_F(Package, HoldsTheProgramsTheirAssetsDocumentationAndDesktopFilesAndNamesWhatTheyNeed) {
    const ProcessResult listing = run({"dpkg-deb", "-c", deb.string()});
    ASSERT_TRUE(listing.succeeded()) << listing.err;
    struct Expected {
        std::string path;
        char kind;  // the first letter of the mode: '-' a file, 'l' a link
        bool executable;
    };
    const std::string icons = "./usr/share/icons/hicolor/";
    const Expected expected[] = {
        {"./usr/lib/tavrin/tavrin", '-', true},
        {"./usr/lib/tavrin/tavrin_inspect", '-', true},
        {"./usr/bin/tavrin -> ../lib/tavrin/tavrin", 'l', false},
        {"./usr/bin/tavrin_inspect -> ../lib/tavrin/tavrin_inspect", 'l', false},
        {"./usr/share/tavrin/dosbox.conf", '-', false},
        {"./usr/share/tavrin/master_games.json", '-', false},
        {"./usr/share/tavrin/logo.png", '-', false},
        {"./usr/share/tavrin/icon.ico", '-', false},
        {"./usr/share/man/man1/tavrin.1.gz", '-', false},
        {"./usr/share/man/man1/tavrin_inspect.1.gz", '-', false},
        {"./usr/share/doc/tavrin/copyright", '-', false},
        {"./usr/share/doc/tavrin/changelog.gz", '-', false},
        {std::string("./usr/share/applications/") + APP_ID + ".desktop", '-', false},
        {std::string("./usr/share/metainfo/") + APP_ID + ".metainfo.xml", '-', false},
        {icons + "48x48/apps/" + APP_ID + ".png", '-', false},
        {icons + "64x64/apps/" + APP_ID + ".png", '-', false},
        {icons + "128x128/apps/" + APP_ID + ".png", '-', false},
        {icons + "256x256/apps/" + APP_ID + ".png", '-', false},
    };
    for (const Expected& e : expected) {
        const std::vector<std::string> found = lines_with(listing.out, " " + e.path, true);
        ASSERT_EQ(found.size(), 1u) << e.path << "\n" << listing.out;
        EXPECT_EQ(found[0][0], e.kind) << found[0];
        if (e.kind == '-') {
            EXPECT_EQ(found[0].substr(1, 9), e.executable ? "rwxr-xr-x" : "rw-r--r--") << found[0];
        }
        EXPECT_NE(found[0].find("root/root"), std::string::npos) << found[0];
    }
    // Only what the package is for: no tests, benchmarks or folder build.
    EXPECT_TRUE(lines_with(listing.out, "tavrin_linux").empty());
    EXPECT_TRUE(lines_with(listing.out, "_tests").empty());
    EXPECT_TRUE(lines_with(listing.out, "/usr/local").empty());

    const ProcessResult fields = run({"dpkg-deb", "-f", deb.string()});
    ASSERT_TRUE(fields.succeeded()) << fields.err;
    for (const std::string& field :
         {std::string("Package: tavrin"), std::string("Version: ") + TAVRIN_VERSION, std::string("Architecture: amd64"),
          std::string("Section: otherosfs"), std::string("Recommends: fluid-soundfont-gm")}) {
        EXPECT_EQ(lines_with(fields.out, field).size(), 1u) << field << "\n" << fields.out;
    }
    const std::vector<std::string> depends = lines_with(fields.out, "Depends: ");
    ASSERT_EQ(depends.size(), 1u) << fields.out;
    std::vector<std::string> items;
    std::istringstream list(depends[0].substr(depends[0].find(": ") + 2));
    for (std::string item; std::getline(list, item, ',');) {
        items.push_back(item.substr(item.find_first_not_of(' ')));
    }
    const auto depends_on = [&](const std::string& start) {
        return std::any_of(items.begin(), items.end(), [&](const std::string& i) { return i.rfind(start, 0) == 0; });
    };
    // What Tavrin runs and draws with; (found by dpkg-shlibdeps) the shared
    // libraries it is linked with, the readers of archives, disc images and
    // patterns among them, so that their security fixes reach it; and SDL,
    // which it loads to read a pad.
    for (const char* needed :
         {"dosbox", "p7zip-full", "unrar-free | unrar", "fonts-noto-color-emoji", "fonts-wqy-microhei", "qt6-qpa-plugins",
          "libc6 (>=", "libqt6widgets6 (>=", "libarchive13 (>=", "libiso9660-11 (>=", "libcdio19 (>=",
          "libpcre2-8-0 (>=", "libsdl2-2.0-0 (>="}) {
        EXPECT_TRUE(depends_on(needed)) << needed << "\n" << depends[0];
    }

    const ProcessResult desktop =
        run({"desktop-file-validate", (root / "usr/share/applications" / (std::string(APP_ID) + ".desktop")).string()});
    EXPECT_TRUE(desktop.started) << "desktop-file-validate is installed by scripts/setup.sh";
    EXPECT_TRUE(desktop.succeeded()) << desktop.out << desktop.err;
    EXPECT_EQ(desktop.out + desktop.err, "");
    const ProcessResult appstream =
        run({"appstreamcli", "validate", "--no-net",
             (root / "usr/share/metainfo" / (std::string(APP_ID) + ".metainfo.xml")).string()});
    EXPECT_TRUE(appstream.started) << "appstreamcli is installed by scripts/setup.sh";
    EXPECT_TRUE(appstream.succeeded()) << appstream.out << appstream.err;
    // The programs in the package are stripped of what only a debugger reads.
    const ProcessResult kind = run({"file", "-L", (root / "usr/lib/tavrin/tavrin").string()});
    EXPECT_NE(kind.out.find(", stripped"), std::string::npos) << kind.out;
}

// Debian's own checker: any error or warning fails, unless the package's
// overrides file says why it stands.
TEST_F(Package, LintianFindsNoErrorAndNoWarning) {
    const ProcessResult lintian = run({"lintian", "--fail-on", "error,warning", deb.string()});
    ASSERT_TRUE(lintian.started) << "lintian is installed by scripts/setup.sh";
    std::vector<std::string> findings = lines_with(lintian.out, "E: ");
    for (const std::string& warning : lines_with(lintian.out, "W: ")) {
        findings.push_back(warning);
    }
    EXPECT_TRUE(findings.empty()) << lintian.out;
    EXPECT_TRUE(lintian.succeeded()) << lintian.out << lintian.err;
}

// The manual pages keep up with the programs: every subcommand the tool
// lists, and every file and folder the installed program uses.
TEST_F(Package, ManualPagesNameEverySubcommandAndEveryLocation) {
    const std::string inspect_page = manual_page("tavrin_inspect");
    const fs::path inspect = root / "usr/lib/tavrin/tavrin_inspect";
    const ProcessResult usage = run({inspect.string()});
    const std::vector<std::string> listed = lines_with(usage.err, "  tavrin_inspect ");
    ASSERT_FALSE(listed.empty()) << usage.err;
    for (const std::string& line : listed) {
        std::istringstream words(line);
        std::string program, subcommand;
        words >> program >> subcommand;
        const bool described = inspect_page.find("\n.BI \"" + subcommand + " ") != std::string::npos ||
                               inspect_page.find("\n.B " + subcommand + "\n") != std::string::npos;
        EXPECT_TRUE(described) << "tavrin_inspect.1 describes no subcommand " << subcommand;
    }

    // Where the installed program keeps a user's files and finds its own.
    const fs::path data_home = dir / "data";
    const ProcessResult paths = run({"env", "HOME=" + (dir / "home").string(), "XDG_DATA_HOME=" + data_home.string(),
                                     "XDG_RUNTIME_DIR=" + (dir / "runtime").string(), inspect.string(), "paths"});
    ASSERT_TRUE(paths.succeeded()) << paths.err;
    const Json located = Json::parse(paths.out);
    const std::map<fs::path, std::string> written_as = {
        {data_home / "tavrin", ""},
        {root / "usr/share/tavrin", "/usr/share/tavrin/"},
    };
    const std::string program_page = manual_page("tavrin");
    for (const auto& [name, value] : located.items()) {
        if (!value.is_string()) {
            continue;
        }
        const fs::path location = value.get<std::string>();
        for (const auto& [folder, prefix] : written_as) {
            const fs::path rel = location.lexically_relative(folder);
            if (rel.empty() || rel == "." || *rel.begin() == "..") {
                continue;
            }
            const bool is_folder = name.size() > 4 && name.compare(name.size() - 4, 4, "_DIR") == 0;
            const std::string written = prefix + rel.string() + (is_folder ? "/" : "");
            EXPECT_NE(program_page.find(written), std::string::npos)
                << "tavrin.1 names no " << written << " (" << name << ")";
        }
    }
}

// The copyright file as Debian's machine-readable format has it: every
// licence a paragraph names has its text, and every text is named.
TEST_F(Package, CopyrightFileGivesTheTextOfEveryLicenceItNames) {
    std::vector<std::map<std::string, std::string>> paragraphs(1);
    std::istringstream in(test::read_file(root / "usr/share/doc/tavrin/copyright"));
    std::string field;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            paragraphs.emplace_back();
        } else if (line[0] == ' ') {
            ASSERT_FALSE(field.empty()) << "a continuation line before any field: " << line;
            paragraphs.back()[field] += "\n" + line;
        } else {
            const size_t colon = line.find(": ");
            ASSERT_NE(colon, std::string::npos) << "not a field: " << line;
            field = line.substr(0, colon);
            paragraphs.back()[field] = line.substr(colon + 2);
        }
    }
    ASSERT_EQ(paragraphs.front()["Format"], "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    std::set<std::string> named, given;
    for (auto& paragraph : paragraphs) {
        if (!paragraph.count("License")) {
            continue;
        }
        const std::string& license = paragraph["License"];
        const size_t end_of_name = license.find('\n');
        if (paragraph.count("Files")) {
            EXPECT_TRUE(paragraph.count("Copyright")) << paragraph["Files"];
            std::istringstream names(license.substr(0, end_of_name));
            for (std::string word; names >> word;) {
                if (word != "and" && word != "or") {
                    named.insert(word);
                }
            }
        } else {
            EXPECT_NE(end_of_name, std::string::npos) << "no text for the licence " << license;
            given.insert(license.substr(0, end_of_name));
        }
    }
    EXPECT_FALSE(named.empty());
    EXPECT_EQ(named, given);
}

}  // namespace
}  // namespace tavrin
