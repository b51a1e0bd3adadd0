// Unpacking 7z and RAR archives through the 7-Zip and unrar tools.
//
// The real 7-Zip tool is used wherever it can show the behaviour. Stand-in
// tools (small shell scripts that record how they were called) cover only
// what the real ones cannot show here: the order in which tools are tried,
// a tool that cannot be started, and what the destination is cleaned of
// after a run (7-Zip itself refuses every link that could lead out).
#include "archives/extract.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include "common/process.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::shell;
using test::shell_quote;
using test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The text for a RAR archive when no tool could be run at all. Once a tool has run and failed, its
// own words or its exit code are reported instead.
constexpr const char* RAR_FAILED =
    "RAR extraction failed. Place a compiled 7za in tools/ or ensure unrar is installed.";
constexpr const char* NO_7ZA = "7za not found. Place a compiled 7za binary in the tools/ folder.";

// Sets PATH for the life of the object and puts the old value back after.
class ScopedPath {
public:
    explicit ScopedPath(const std::string& value) {
        if (const char* old = std::getenv("PATH")) {
            // Copied before setenv() is called, because the memory that getenv() points to may
            // change with it.
            old_ = old;
        }
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() {
        // An empty optional means that PATH was not set at all, which differs from set but empty,
        // so it is removed again.
        if (old_) {
            ::setenv("PATH", old_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }
    // A copy would restore PATH a second time, at a moment of its own.
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    std::optional<std::string> old_;
};

class ExtractToolsTest : public ::testing::Test {
protected:
    ExtractToolsTest() { test::write_file(tmp_ / "outside" / "keep.txt", "outside"); }

    fs::path dest() const { return tmp_ / "dest"; }
    fs::path bin() const { return tmp_ / "bin"; }
    fs::path log() const { return tmp_ / "tools.log"; }
    const Paths& paths() const { return paths_; }

    // A stand-in tool: appends "label [arg] [arg]..." to the log, runs `then`
    // (shell code; only built-ins and absolute paths, PATH holds the
    // stand-ins alone) and exits with `code`.
    void fake_tool(const fs::path& file, const std::string& label, int code, const std::string& then = "") const {
        // The script logs the call first and runs `then` afterwards, so even a tool that fails has
        // left its line. Each argument has its own brackets, which shows where one ends when it
        // contains spaces.
        const std::string log_file = shell_quote(log().string());
        test::write_file(file, "#!/bin/sh\n"
                               "printf '%s' '" + label + "' >> " + log_file + "\n"
                               "for a in \"$@\"; do printf ' [%s]' \"$a\" >> " + log_file + "; done\n"
                               "printf '\\n' >> " + log_file + "\n" +
                               then + "\nexit " + std::to_string(code) + "\n");
        // Without the execute bit the script would count as a tool that cannot be started, which
        // is a different case from one that fails.
        fs::permissions(file, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }

    std::string logged() const { return fs::exists(log()) ? test::read_file(log()) : std::string(); }

    // 7-Zip's own "x ARCHIVE -oDEST -y", as the log shows it.
    std::string seven_zip_args(const fs::path& archive) const {
        // Starts with a space and ends with a newline, so a test puts only the label in front:
        // "7z" gives the line "7z [x] [ARCHIVE] [-oDEST] [-y]".
        return " [x] [" + archive.string() + "] [-o" + dest().string() + "] [-y]\n";
    }

    // Packs the folder `src` below the test folder with the real 7-Zip.
    fs::path make_7z(const std::string& name, const std::string& extra = "") const {
        const fs::path archive = tmp_ / name;
        // The shell finds 7z through PATH, so this has to be called while no ScopedPath hides the
        // real tool. `extra` is left unquoted so that it can carry several options. Packing "."
        // from inside the folder keeps "src" out of the member names.
        EXPECT_EQ(shell("cd " + shell_quote((tmp_ / "src").string()) + " && 7z a " + extra + " " +
                        shell_quote(archive.string()) + " . > /dev/null"),
                  0);
        return archive;
    }

    std::string extract_error(const fs::path& archive) const {
        try {
            extract_archive(archive, dest(), paths());
        } catch (const ExtractionError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no ExtractionError for " << archive;
        return {};
    }

    const TempDir tmp_;
    // Built from tmp_, which therefore has to be declared first.
    const Paths paths_ = make_paths(tmp_ / "base", tmp_ / "base");
};

TEST_F(ExtractToolsTest, Real7ZipUnpacksAGood7zArchive) {
    test::write_file(tmp_ / "src" / "GAME" / "RUN.EXE", "MZ");
    test::write_file(tmp_ / "src" / "README.TXT", "hello");
    const fs::path archive = make_7z("game.7z");

    extract_archive(archive, dest(), paths());

    EXPECT_EQ(test::read_file(dest() / "GAME" / "RUN.EXE"), "MZ");
    EXPECT_EQ(test::read_file(dest() / "README.TXT"), "hello");
}

TEST_F(ExtractToolsTest, Real7ZipComplaintAboutACorruptArchiveIsReported) {
    test::write_file(tmp_ / "src" / "RUN.EXE", std::string(4000, 'x'));
    const std::string whole = test::read_file(make_7z("whole.7z"));
    // The first 100 bytes keep the signature, so the file is still taken for 7z, but the index,
    // which the format puts at the end, is cut off.
    test::write_file(tmp_ / "cut.7z", whole.substr(0, 100));

    const std::string error = extract_error(tmp_ / "cut.7z");

    EXPECT_THAT(error, StartsWith("7z extraction failed: "));
    EXPECT_THAT(error, HasSubstr("Cannot open the file as [7z] archive"));
    EXPECT_THAT(error, Not(HasSubstr("Scanning the drive")));  // standard error only
}

TEST_F(ExtractToolsTest, ComplaintWrittenToStandardOutputIsReportedToo) {
    test::write_file(tmp_ / "cut.7z", "7z\xBC\xAF\x27\x1C not really");
    // The full path of the real tool is written into the script, so the wrapper does not depend on
    // a search when it runs.
    const std::optional<fs::path> real = find_on_path("7z");
    ASSERT_TRUE(real);
    // The real tool, with its standard error sent to standard output.
    test::write_file(paths().TOOLS_7ZA, "#!/bin/sh\nexec " + shell_quote(real->string()) + " \"$@\" 2>&1\n");
    // The wrapper leaves standard error empty, so the complaint can reach the message only if
    // standard output is looked at too.
    fs::permissions(paths().TOOLS_7ZA, fs::perms::owner_all);

    const std::string error = extract_error(tmp_ / "cut.7z");

    EXPECT_THAT(error, StartsWith("7z extraction failed: "));
    EXPECT_THAT(error, HasSubstr("Cannot open the file as [7z] archive"));
}

TEST_F(ExtractToolsTest, EncryptedArchiveFailsInsteadOfWaitingForAPasswordAndSaysSo) {
    // With the names encrypted too, or only the data.
    test::write_file(tmp_ / "src" / "RUN.EXE", "MZ");
    // With -mhe=on the tool cannot even list the archive; without it the names are readable and
    // only the data is locked. Both must end in the same message.
    for (const fs::path& archive : {make_7z("locked.7z", "-psecret -mhe=on"), make_7z("data.7z", "-psecret")}) {
        SCOPED_TRACE(archive);
        EXPECT_EQ(extract_error(archive), "7z extraction failed: the archive is encrypted (protected by a "
                                          "password), which Tavrin cannot unpack.");
    }
}

TEST_F(ExtractToolsTest, Real7ZipRefusesALinkLeadingOutAndNothingLandsOutside) {
    test::write_file(tmp_ / "src" / "RUN.EXE", "MZ");
    fs::create_symlink("../../outside", tmp_ / "src" / "up");
    // -snl stores the link as a link instead of packing what it points to.
    const fs::path archive = make_7z("links.7z", "-snl");

    const std::string error = extract_error(archive);

    EXPECT_THAT(error, StartsWith("7z extraction failed: "));
    EXPECT_THAT(error, HasSubstr("Dangerous link path was ignored"));
    // The good member is unpacked although the extraction ends in an error: what a failing tool
    // has written is not rolled back.
    EXPECT_EQ(test::read_file(dest() / "RUN.EXE"), "MZ");
    EXPECT_FALSE(fs::is_symlink(dest() / "up"));
    EXPECT_EQ(test::read_file(tmp_ / "outside" / "keep.txt"), "outside");
}

TEST_F(ExtractToolsTest, LinksLeadingOutAndOddFilesLeftByAToolAreRemoved) {
    // PATH holds only the test's own folder from here on, so the real 7-Zip cannot be picked by
    // accident.
    ScopedPath path(bin().string());
    const std::string d = "\"${3#-o}\"";  // the destination, from "-oDEST"
    // The exit code 2 makes the run a failure, so this also shows that the clean-up happens before
    // the error is reported. "via" points to "out" and leads outside only through it.
    fake_tool(bin() / "7z", "7z", 2,
              "/bin/mkdir -p " + d + "/sub\n"
              "printf MZ > " + d + "/RUN.EXE\n"
              "/bin/ln -s ../outside " + d + "/out\n"
              "/bin/ln -s out " + d + "/via\n"
              "/bin/ln -s ../../outside/keep.txt " + d + "/sub/up\n"
              "/bin/ln -s ../RUN.EXE " + d + "/sub/run\n"
              "/usr/bin/mkfifo " + d + "/pipe\n"
              "echo 'ERROR: made a mess' >&2\n");

    EXPECT_EQ(extract_error(tmp_ / "game.7z"), "7z extraction failed: ERROR: made a mess\n");

    // From sub/ the target "../RUN.EXE" is still in the destination, so this link is kept.
    EXPECT_TRUE(fs::is_symlink(dest() / "sub" / "run"));
    for (const char* gone : {"out", "via", "sub/up", "pipe"}) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(dest() / gone))) << gone;
    }
    EXPECT_EQ(test::read_file(dest() / "RUN.EXE"), "MZ");
}

TEST_F(ExtractToolsTest, RarFallsBackFromAFailing7ZipToUnrarIntoACreatedFolder) {
    ScopedPath path(bin().string());
    fake_tool(bin() / "7z", "7z", 2, "echo '7z cannot read this' >&2");
    // The fourth argument is the destination with a slash at its end, so "$4"unrar.txt names a
    // file in it. Nothing is written when the folder is missing, and the last check then fails,
    // which proves that it was created before unrar ran.
    fake_tool(bin() / "unrar", "unrar", 0, "[ -d \"$4\" ] && printf ok > \"$4\"unrar.txt");
    const fs::path archive = tmp_ / "game.rar";

    extract_archive(archive, dest(), paths());

    EXPECT_EQ(logged(), "7z" + seven_zip_args(archive) + "unrar [x] [-y] [" + archive.string() + "] [" +
                            dest().string() + "/]\n");
    EXPECT_EQ(test::read_file(dest() / "unrar.txt"), "ok");
}

TEST_F(ExtractToolsTest, RarFailsWithWhatTheToolsSaidWhenEveryToolFails) {
    ScopedPath path(bin().string());
    fake_tool(bin() / "7za", "7za", 2, "echo '7z complaint' >&2");
    fake_tool(bin() / "rar", "rar", 3, "echo 'rar complaint' >&2");

    // The complaints appear in the order in which the tools were tried, each with its own newline.
    // The suffix in capitals leads to the same method.
    EXPECT_EQ(extract_error(tmp_ / "game.RAR"), "RAR extraction failed: 7z complaint\nrar complaint\n");
    EXPECT_THAT(logged(), StartsWith("7za "));
    EXPECT_THAT(logged(), HasSubstr("\nrar "));
}

TEST_F(ExtractToolsTest, SilentRarToolIsNamedWithItsExitCode) {
    ScopedPath path(bin().string());
    fake_tool(bin() / "unrar", "unrar", 3);

    // With nothing printed there is no text to pass on, so the message gives the tool's name and
    // exit code.
    EXPECT_EQ(extract_error(tmp_ / "game.rar"), "RAR extraction failed: unrar ended with exit code 3");
}

TEST_F(ExtractToolsTest, RarDoneBy7ZipDoesNotRunUnrar) {
    ScopedPath path(bin().string());
    fake_tool(bin() / "7z", "7z", 0);
    fake_tool(bin() / "unrar", "unrar", 0);
    const fs::path archive = tmp_ / "game.rar";

    extract_archive(archive, dest(), paths());

    // The whole log is compared, so a call to unrar after the success of 7-Zip would show.
    EXPECT_EQ(logged(), "7z" + seven_zip_args(archive));
}

TEST_F(ExtractToolsTest, ToolsFolderWinsOverPath) {
    ScopedPath path(bin().string());
    // This 7-Zip fails on purpose. The log then shows the unrar of the tools folder next, not the
    // 7z on PATH: one 7-Zip is chosen, and its failure does not lead to another.
    fake_tool(paths().TOOLS_7ZA, "tools-7za", 2);
    fake_tool(paths().TOOLS_UNRAR, "tools-unrar", 0);
    fake_tool(bin() / "7z", "path-7z", 0);
    fake_tool(bin() / "unrar", "path-unrar", 0);
    const fs::path archive = tmp_ / "game.rar";

    extract_archive(archive, dest(), paths());

    EXPECT_EQ(logged(), "tools-7za" + seven_zip_args(archive) + "tools-unrar [x] [-y] [" + archive.string() + "] [" +
                            dest().string() + "/]\n");
}

TEST_F(ExtractToolsTest, PathIsSearchedInTheOrderOfEachArchiveKind) {
    ScopedPath path(bin().string());
    fake_tool(bin() / "7zr", "7zr", 0);
    fake_tool(bin() / "7za", "7za", 0);
    fake_tool(bin() / "rar", "rar", 0);
    extract_archive(tmp_ / "a.7z", dest(), paths());
    // With 7za and 7zr both present, 7za is taken for a .7z archive.
    EXPECT_THAT(logged(), StartsWith("7za "));

    fake_tool(bin() / "7z", "7z", 2);
    fake_tool(bin() / "unrar", "unrar", 0);
    fs::remove(log());
    extract_archive(tmp_ / "b.rar", dest(), paths());
    // For RAR, 7z is preferred to 7za; as it fails here, unrar follows, ahead of rar.
    EXPECT_THAT(logged(), StartsWith("7z "));
    EXPECT_THAT(logged(), HasSubstr("\nunrar "));

    fs::remove(bin() / "7z");
    fs::remove(bin() / "7za");
    fs::remove(log());
    extract_archive(tmp_ / "c.7z", dest(), paths());
    // 7zr is the last 7-Zip left and is used for .7z.
    EXPECT_THAT(logged(), StartsWith("7zr "));
}

TEST_F(ExtractToolsTest, RarNeverTries7zr) {
    ScopedPath path(bin().string());
    fake_tool(bin() / "7zr", "7zr", 0);

    // The only tool present is one that is not considered for RAR, so the message is the one for
    // no tool at all, and the log stays empty.
    EXPECT_EQ(extract_error(tmp_ / "game.rar"), RAR_FAILED);
    EXPECT_EQ(logged(), "");
}

TEST_F(ExtractToolsTest, SevenZipArchiveWithNo7ZipToolFailsEvenWithUnrarPresent) {
    ScopedPath path(bin().string());
    fake_tool(bin() / "unrar", "unrar", 0);
    fake_tool(paths().TOOLS_UNRAR, "tools-unrar", 0);

    // Two unrar tools are within reach, but the fallback to unrar belongs to RAR archives alone.
    EXPECT_EQ(extract_error(tmp_ / "game.7z"), NO_7ZA);
    EXPECT_EQ(logged(), "");
}

TEST_F(ExtractToolsTest, ToolThatCannotBeStartedEndsTheExtractionWithTheSystemsText) {
    ScopedPath path(bin().string());
    test::write_file(paths().TOOLS_7ZA, "#!/bin/sh\nexit 0\n");  // not executable
    // The file exists, so it is chosen, but starting it fails. Unlike a tool that runs and fails,
    // this ends the extraction at once: the working unrar on PATH is not tried even for the RAR
    // archive, as the empty log shows.
    fs::permissions(paths().TOOLS_7ZA, fs::perms::owner_read | fs::perms::owner_write);
    fake_tool(bin() / "unrar", "unrar", 0);
    const std::string expected = "Permission denied: " + paths().TOOLS_7ZA.string();

    EXPECT_EQ(extract_error(tmp_ / "game.rar"), expected);
    EXPECT_EQ(extract_error(tmp_ / "game.7z"), expected);
    EXPECT_EQ(logged(), "");
}

TEST_F(ExtractToolsTest, InspectExtractUnpacksOrReportsTheErrorOnStandardError) {
    test::write_file(tmp_ / "src" / "RUN.EXE", "MZ");
    const fs::path archive = make_7z("game.7z");

    // Runs the separate program as a user would and captures both of its streams; on success the
    // unpacked names go to standard output.
    const ProcessResult ok = run_process({TAVRIN_INSPECT, "extract", archive.string(), dest().string()},
                                         ProcessIo::Capture);
    EXPECT_TRUE(ok.succeeded()) << ok.err;
    EXPECT_THAT(ok.out, HasSubstr("\"RUN.EXE\""));
    EXPECT_EQ(test::read_file(dest() / "RUN.EXE"), "MZ");

    // GAME.ISO is never created: the suffix is refused before the file is opened. Standard output
    // stays empty on failure, so a caller does not take an error for a result.
    const ProcessResult bad = run_process({TAVRIN_INSPECT, "extract", (tmp_ / "GAME.ISO").string(), dest().string()},
                                          ProcessIo::Capture);
    EXPECT_EQ(bad.exit_code, 1);
    EXPECT_EQ(bad.err, "Unsupported archive format: .ISO\n");
    EXPECT_EQ(bad.out, "");
}

}  // namespace
}  // namespace tavrin
