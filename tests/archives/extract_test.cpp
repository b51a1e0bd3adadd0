// Unpacking ZIP and tar archives in process, and the choice of method by name.
#include "archives/extract.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "archives/archive_reader.h"
#include "support/archive_builder.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::ArchiveKind;
using test::file_member;
using test::folder_member;
using test::hardlink_member;
using test::symlink_member;
using test::TempDir;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Everything below `root`: folders end in "/", links read "name -> target".
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> out;
    // The iterator does not descend into links to folders by default, so what lies behind a link
    // is not listed as part of the tree.
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = e.path().lexically_relative(root).generic_string();
        // Links are tested first because is_directory() follows them: a link to a folder would
        // otherwise be shown as "name/" and its target lost.
        if (e.is_symlink()) {
            rel += " -> " + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            rel += "/";
        }
        out.insert(rel);
    }
    return out;
}

// A test folder holding the archive, the destination "dest" and a folder
// "outside" with one file, which no extraction may touch.
class ExtractTest : public ::testing::Test {
protected:
    ExtractTest() { test::write_file(outside() / "keep.txt", "outside"); }

    fs::path archive(const std::string& name) const { return tmp_ / name; }
    fs::path dest() const { return tmp_ / "dest"; }
    fs::path outside() const { return tmp_ / "outside"; }
    Paths paths() const { return make_paths(tmp_ / "base", tmp_ / "base"); }

    void extract(const fs::path& file) const { extract_archive(file, dest(), paths()); }

    // Returns the text of the ExtractionError. An exception of another type passes through and
    // fails the test, and a missing exception is recorded as a failure here, so callers that make
    // only a loose check of the text still prove that the extraction failed.
    std::string extract_error(const fs::path& file) const {
        try {
            extract(file);
        } catch (const ExtractionError& e) {
            return e.what();
        }
        ADD_FAILURE() << "no ExtractionError for " << file;
        return {};
    }

    // The listing catches files added or removed, the content catches a file overwritten in place.
    void expect_outside_untouched() const {
        EXPECT_EQ(tree(outside()), std::set<std::string>{"keep.txt"});
        EXPECT_EQ(test::read_file(outside() / "keep.txt"), "outside");
    }

    TempDir tmp_;
};

TEST(MemberPathInside, ReducesNamesToRelativePaths) {
    // Backslashes count as separators, a drive prefix is dropped, and so are empty, "." and ".."
    // parts. A ".." does not cancel the part before it: "a/../../b" becomes "a/b", not "b". A name
    // with nothing left gives an empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"game/run.exe", "game/run.exe"},
        {"../../x.exe", "x.exe"},
        {"/abs/y.exe", "abs/y.exe"},
        {"a/../../b", "a/b"},
        {"./c/./d.exe", "c/d.exe"},
        {"//twice//slashed/", "twice/slashed"},
        {"C:\\GAMES\\DOOM\\DOOM.EXE", "GAMES/DOOM/DOOM.EXE"},
        {"c:/x.bat", "x.bat"},
        {"..\\..\\evil.exe", "evil.exe"},
        {"..", ""},
        {"/", ""},
        {"", ""},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(member_path_inside(name), fs::path(expected)) << name;
    }
}

TEST_F(ExtractTest, NamesThatFitNoMethodAreUnsupportedWithTheSuffixAsWritten) {
    // Only the last suffix counts, so "game.zip.bak" is refused for ".bak". A leading dot starts a
    // name rather than a suffix, which leaves ".zip" with none, and the lone dot of "game." is
    // reported as empty too.
    const std::pair<const char*, const char*> cases[] = {
        {"GAME.ISO", "Unsupported archive format: .ISO"},
        {"README", "Unsupported archive format: "},
        {"game.tbz2", "Unsupported archive format: .tbz2"},
        {"game.", "Unsupported archive format: "},
        {".zip", "Unsupported archive format: "},
        {"game.zip.bak", "Unsupported archive format: .bak"},
    };
    for (const auto& [name, expected] : cases) {
        test::write_file(archive(name), "data");
        EXPECT_EQ(extract_error(archive(name)), expected) << name;
    }
    // The name is refused before anything is created, so not even an empty destination is left
    // behind.
    EXPECT_FALSE(fs::exists(dest()));
}

TEST_F(ExtractTest, ZipNamedDotTarDotZipIsReadAsZip) {
    test::write_archive(archive("game.tar.zip"), ArchiveKind::Zip, {file_member("run.exe", "MZ")});

    extract(archive("game.tar.zip"));

    EXPECT_EQ(test::read_file(dest() / "run.exe"), "MZ");
}

TEST_F(ExtractTest, JsdosBundleIsReadAsZip) {
    // A js-dos bundle is a ZIP archive with the game's DOSBox configuration;
    // drops and the command line take it by its name.
    test::write_archive(archive("game.JSDOS"), ArchiveKind::Zip,
                        {file_member(".jsdos/dosbox.conf", "[autoexec]\n"), file_member("run.exe", "MZ")});
    EXPECT_TRUE(is_archive_name(archive("game.JSDOS")));

    extract(archive("game.JSDOS"));

    EXPECT_EQ(test::read_file(dest() / ".jsdos/dosbox.conf"), "[autoexec]\n");
}

TEST_F(ExtractTest, TarIsRecognisedByContentUnderEveryTarName) {
    // The name only selects the tar reader; the compression is found from the content. The last
    // case would fail if the suffix chose the decompressor.
    const std::pair<const char*, ArchiveKind> cases[] = {
        {"game.tar", ArchiveKind::Tar},       {"game.TAR.GZ", ArchiveKind::TarGz},
        {"game.tgz", ArchiveKind::TarGz},     {"game.tar.bz2", ArchiveKind::TarBz2},
        {"game.tar.xz", ArchiveKind::TarXz},  {"game.gz", ArchiveKind::TarGz},
        {"game.tar.gz", ArchiveKind::TarXz},  // the name says gzip, the content is xz
    };
    for (const auto& [name, kind] : cases) {
        // The archive's own name serves as the content of the member, so each round expects
        // different data.
        test::write_archive(archive(name), kind, {file_member("dir/run.exe", name)});
        // Without this a file left by the round before would still be there if the extraction
        // wrote nothing.
        fs::remove_all(dest());

        extract(archive(name));

        EXPECT_EQ(test::read_file(dest() / "dir" / "run.exe"), name) << name;
    }
}

TEST_F(ExtractTest, GzipThatHoldsNoTarFailsWithTheReadersText) {
    // The name passes the choice of method and the gzip layer is valid, so the failure can only
    // come from looking for a tar inside it.
    test::write_file(archive("text"), "just some text\n");
    ASSERT_EQ(test::shell("gzip -c " + test::shell_quote(archive("text").string()) + " > " +
                          test::shell_quote(archive("text.gz").string())),
              0);

    EXPECT_EQ(extract_error(archive("text.gz")), "Unrecognized archive format");
}

TEST_F(ExtractTest, DamagedOrForeignArchivesFailWithTheReadersText) {
    test::write_file(archive("text.zip"), "this is not a zip file at all");
    EXPECT_EQ(extract_error(archive("text.zip")), "Unrecognized archive format");

    test::write_archive(archive("whole.zip"), ArchiveKind::Zip, {file_member("a.txt", std::string(5000, 'a'))});
    const std::string whole = test::read_file(archive("whole.zip"));
    // Half of the archive lacks the directory at the end of a ZIP. The exact text is left to the
    // reader; the check is that an error comes and that it is not the one for unknown names.
    test::write_file(archive("cut.zip"), whole.substr(0, whole.size() / 2));
    EXPECT_THAT(extract_error(archive("cut.zip")), Not(HasSubstr("Unsupported")));

    EXPECT_THAT(extract_error(archive("missing.tar")), StartsWith("Failed to open"));
}

TEST_F(ExtractTest, EncryptedZipMemberFailsWithTheReadersText) {
    test::write_file(tmp_ / "src" / "secret.txt", "secret");
    // Changing into the folder first makes zip store the bare name "secret.txt" instead of a path.
    ASSERT_EQ(test::shell("cd " + test::shell_quote((tmp_ / "src").string()) + " && zip -q -P pw " +
                          test::shell_quote(archive("locked.zip").string()) + " secret.txt"),
              0);

    // The missing first letter lets the check match the word with a capital or a small "p".
    EXPECT_THAT(extract_error(archive("locked.zip")), HasSubstr("assphrase"));
}

TEST_F(ExtractTest, HostileZipNamesLandInsideTheDestination) {
    // Each name is cut down to a path below dest: "../outside/keep.txt" becomes
    // dest/outside/keep.txt, which shares its name with the file outside but must not touch it.
    test::write_archive(archive("evil.zip"), ArchiveKind::Zip,
                        {file_member("../../x.exe", "x"), file_member("/abs/y.exe", "y"),
                         file_member("a/../../b.txt", "b"), file_member("C:\\GAMES\\z.exe", "z"),
                         file_member("../outside/keep.txt", "overwritten?")});

    extract(archive("evil.zip"));

    EXPECT_EQ(tree(dest()), (std::set<std::string>{"x.exe", "abs/", "abs/y.exe", "a/", "a/b.txt", "GAMES/",
                                                   "GAMES/z.exe", "outside/", "outside/keep.txt"}));
    EXPECT_EQ(test::read_file(dest() / "x.exe"), "x");
    expect_outside_untouched();
    // The whole test folder is listed as well, since a file written one level above dest would not
    // appear in the tree of dest.
    EXPECT_EQ(tree(tmp_.path()), (std::set<std::string>{"evil.zip", "outside/", "outside/keep.txt", "dest/", "dest/x.exe",
                                                 "dest/abs/", "dest/abs/y.exe", "dest/a/", "dest/a/b.txt",
                                                 "dest/GAMES/", "dest/GAMES/z.exe", "dest/outside/",
                                                 "dest/outside/keep.txt"}));
}

TEST_F(ExtractTest, NonAsciiNamesComeOutAsUtf8WhateverTheLocale) {
    // UTF-8 names as marked in the ZIP and stored by tar; a name without the
    // mark, as DOS archivers wrote it, is in code page 437 (0x82 is é).
    const std::string cafe = "caf\xC3\xA9/\xC3\xA9t\xC3\xA9.exe";
    test::write_archive(archive("utf8.zip"), ArchiveKind::Zip, {file_member(cafe, "z")});
    test::write_archive(archive("utf8.tar"), ArchiveKind::Tar, {file_member(cafe, "t")});
    // The file name holds the single byte 0x82, which is not valid UTF-8, so the zip tool has to
    // store a name from outside that encoding.
    test::write_file(tmp_ / "dos" / "DOS\x82.EXE", "d");
    ASSERT_EQ(test::shell("cd " + test::shell_quote((tmp_ / "dos").string()) + " && zip -q " +
                          test::shell_quote(archive("dos.zip").string()) + " *"),
              0);

    extract(archive("utf8.zip"));
    extract(archive("dos.zip"));
    EXPECT_EQ(test::read_file(dest() / cafe), "z");
    EXPECT_EQ(test::read_file(dest() / "DOS\xC3\xA9.EXE"), "d");
    // Both archives hold the same name with different content, "z" and "t". Reading "t" afterwards
    // shows that tar wrote to the very same UTF-8 path, not to a second file with other bytes in
    // its name.
    extract(archive("utf8.tar"));
    EXPECT_EQ(test::read_file(dest() / cafe), "t");
}

TEST_F(ExtractTest, ZipNameMarkedUtf8ThatIsNotKeepsItsBytes) {
    // An archiver that marked a Latin-1 name as UTF-8: it is written as
    // stored, and a true UTF-8 name beside it as before.
    test::write_archive(archive("marked.zip"), ArchiveKind::Zip,
                        {file_member("caf\xC3\xA9/LATIN\xC3\xA9.EXE", "latin"), file_member("caf\xC3\xA9/OK.EXE", "ok")});
    std::string bytes = test::read_file(archive("marked.zip"));
    // A ZIP holds each name twice, in the local header and in the central directory, so all
    // occurrences are changed. The match is seven bytes long, five for "LATIN" and two for the
    // accented letter.
    for (size_t at = 0; (at = bytes.find("LATIN\xC3\xA9", at)) != std::string::npos; at += 7) {
        // Two bytes replace two bytes, so the recorded name lengths and offsets stay right. The
        // checksum covers only the data of the member, so it still holds as well.
        bytes.replace(at + 5, 2, "\xE9\xE9");
    }
    test::write_file(archive("marked.zip"), bytes);

    extract(archive("marked.zip"));

    EXPECT_EQ(test::read_file(dest() / "caf\xC3\xA9" / "LATIN\xE9\xE9.EXE"), "latin");
    EXPECT_EQ(test::read_file(dest() / "caf\xC3\xA9" / "OK.EXE"), "ok");
}

TEST_F(ExtractTest, TarLinksLeadingOutAreNotCreated) {
    // Targets count from the folder of the link: "../sub/file.txt" is fine in sub/, while
    // "../../outside/keep.txt" there climbs one level too far. A target that does not exist yet is
    // no reason to drop a link, as "later" shows.
    test::write_archive(archive("links.tar"), ArchiveKind::Tar,
                        {file_member("sub/file.txt", "f"), symlink_member("etc", "/etc"),
                         symlink_member("up", "../outside"), symlink_member("sub/upup", "../../outside/keep.txt"),
                         symlink_member("dot", ".."), symlink_member("alias", "sub/file.txt"),
                         symlink_member("sub/back", "../sub/file.txt"), symlink_member("later", "not/yet/there")});

    extract(archive("links.tar"));

    EXPECT_EQ(tree(dest()), (std::set<std::string>{"sub/", "sub/file.txt", "alias -> sub/file.txt",
                                                   "sub/back -> ../sub/file.txt", "later -> not/yet/there"}));
    expect_outside_untouched();
}

TEST_F(ExtractTest, MemberAfterALinkToTheOutsideIsWrittenInsideOnly) {
    // Each link is followed by a member that uses its name as a folder. As the link is not
    // created, the folder is made for real inside dest and receives the file.
    test::write_archive(archive("trick.tar.gz"), ArchiveKind::TarGz,
                        {symlink_member("dir", outside().string()), file_member("dir/keep.txt", "evil"),
                         symlink_member("rel", "../outside"), file_member("rel/new.txt", "evil")});

    extract(archive("trick.tar.gz"));

    expect_outside_untouched();
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"dir/", "dir/keep.txt", "rel/", "rel/new.txt"}));
}

TEST_F(ExtractTest, MemberIsNeverWrittenThroughALinkEvenOneLeadingInside) {
    test::write_archive(archive("alias.tar"), ArchiveKind::Tar,
                        {folder_member("real"), symlink_member("alias", "real"), file_member("alias/f.txt", "f")});

    extract(archive("alias.tar"));

    // The link gives way to a real folder of the same name: f.txt lies in alias/ and real/ stays
    // empty. Writing through the link would have put it in real/.
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"real/", "alias/", "alias/f.txt"}));
}

TEST_F(ExtractTest, LinkAlreadyInTheDestinationIsNotWrittenThrough) {
    fs::create_directories(dest());
    // This link was there before the extraction, so checking only the links in the archive would
    // not protect the folder outside.
    fs::create_directory_symlink(outside(), dest() / "data");
    test::write_archive(archive("game.zip"), ArchiveKind::Zip, {file_member("data/keep.txt", "evil")});

    extract(archive("game.zip"));

    expect_outside_untouched();
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"data/", "data/keep.txt"}));
}

TEST_F(ExtractTest, LinkRedirectedByALaterLinkIsRemovedWhenItEndsUpLeadingOut) {
    // "a" stays inside while m/n is a folder; once m/n becomes a link to a
    // folder one level higher, a's ".." steps climb out of the destination.
    test::write_archive(archive("late.tar"), ArchiveKind::Tar,
                        {folder_member("m/n"), symlink_member("a", "m/n/../../m"), symlink_member("m/n", "../z"),
                         folder_member("z")});

    extract(archive("late.tar"));

    // At first "a" runs m/n, m, dest, m and ends inside. With m/n -> ../z it runs z, dest, the
    // folder above dest, and there looks for m: out. The link was fine when written, so it has to
    // be judged again after the last member.
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"m/", "m/n -> ../z", "z/"}));
}

TEST_F(ExtractTest, LinkLeftByAnEarlierExtractionIsJudgedAgain) {
    // "old" stays inside while "d" is missing; a second archive into the same
    // folder adds d -> ".", and old's ".." then climbs out.
    test::write_archive(archive("first.tar"), ArchiveKind::Tar, {symlink_member("old", "d/..")});
    test::write_archive(archive("second.tar"), ArchiveKind::Tar, {symlink_member("d", ".")});

    extract(archive("first.tar"));
    // The first link must have survived, or the last check would pass without a second judgement.
    ASSERT_EQ(tree(dest()), (std::set<std::string>{"old -> d/.."}));
    extract(archive("second.tar"));

    // "d" now is dest itself, so "d/.." is the folder above it. The second archive does not
    // mention "old", so going over its own members alone would miss that link.
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"d -> ."}));
}

// A ZIP made with the zip tool, members stored as they are.
fs::path stored_zip(const TempDir& tmp, const std::string& name, const std::string& member, const std::string& data) {
    // Each archive gets a source folder of its own. Storing without compression (-0) leaves the
    // data readable in the archive, so that a test can find and change it there.
    test::write_file(tmp / ("src-" + name) / member, data);
    const fs::path zip = tmp / name;
    // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
    // in a function that returns one.
    EXPECT_EQ(test::shell("cd " + test::shell_quote((tmp / ("src-" + name)).string()) + " && zip -q -0 " +
                          test::shell_quote(zip.string()) + " " + test::shell_quote(member)),
              0);
    return zip;
}

TEST_F(ExtractTest, MemberThatFailsItsCheckEndsTheExtractionNamingIt) {
    const fs::path zip = stored_zip(tmp_, "bad.zip", "GAME.DAT", "level data of the game");
    std::string bytes = test::read_file(zip);
    const size_t at = bytes.find("level data");
    ASSERT_NE(at, std::string::npos);
    // One byte of the stored data changes and the size does not, so the headers still agree and
    // only the checksum can reveal it.
    bytes[at] = 'L';
    test::write_file(zip, bytes);

    const std::string error = extract_error(zip);

    EXPECT_THAT(error, StartsWith("Could not unpack GAME.DAT: "));
    EXPECT_THAT(error, HasSubstr("CRC"));
}

TEST_F(ExtractTest, FullDiscEndsTheExtractionNamingTheMember) {
    const fs::path zip = stored_zip(tmp_, "big.zip", "BIG.DAT", std::string(1 << 20, 'x'));
    std::string error;
    {
        // The archive, with 1 MiB of stored data, is itself over the limit of 64 KiB, so it has to
        // be made before the limit begins. The block ends the limit before the result is checked.
        test::FileSizeLimit limit(64 * 1024);
        error = extract_error(zip);
    }
    EXPECT_EQ(error, "Could not unpack BIG.DAT: Write failed: File too large");
}

// The archive comes through a pipe, as slowly as the test sends it: the stop
// arrives while a large member is being written, one more block follows and
// then the end of the pipe. An unpacking that went on with the member would
// find the member cut short there.
TEST_F(ExtractTest, AStopEndsALargeMemberHalfWayAndRemovesIt) {
    const fs::path made = archive("made.tar");
    test::write_archive(
        made, ArchiveKind::Tar,
        {file_member("GAME/README.TXT", "read me"), file_member("GAME/MOVIE.DAT", std::string(4 << 20, 'm'))});
    const std::string bytes = test::read_file(made);
    // The tar is not compressed, so the content of the movie appears in it as it is. A run of 4096
    // equal letters cannot be matched by a name or header in front of it.
    const size_t movie = bytes.find(std::string(4096, 'm'));
    ASSERT_NE(movie, std::string::npos);
    const fs::path pipe = archive("game.tar");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    std::stop_source stop;
    std::string ended;
    // The unpacking needs its own thread because reader and writer of a pipe wait for each other.
    // "ended" is written there and read here only after join(), so it needs no lock.
    std::thread unpacking([&] {
        try {
            // Called directly rather than through extract(), which passes no stop token.
            unpack_in_process(pipe, dest(), InProcessFormat::Tar, stop.get_token());
            ended = "returned";
        } catch (const ExtractionError& e) {
            ended = e.what();
        }
    });
    // Opening a pipe for writing waits until someone opens it for reading, so the thread has to be
    // running by now.
    const int fd = ::open(pipe.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Up to a megabyte into the movie, then the stop once its file is there.
    const size_t first = movie + (1 << 20);
    // This write is far larger than a pipe holds by default, so it returns only once the reader
    // has taken most of it. By then the README is complete and the movie has begun.
    ASSERT_EQ(::write(fd, bytes.data(), first), static_cast<ssize_t>(first));
    const fs::path written = dest() / "GAME" / "MOVIE.DAT";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code ec;
    // On failure file_size() returns the largest value, not 0, so a missing file shows only in ec.
    // The call stands first because it sets ec for the test after it. The deadline lets the test
    // go on and fail instead of hanging.
    while ((fs::file_size(written, ec) == 0 || ec) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    stop.request_stop();
    // One more block, which a pipe takes without waiting for its reader.
    EXPECT_EQ(::write(fd, bytes.data() + first, 4096), 4096);
    ::close(fd);
    // The write end has to be closed before this: a reader still waiting for data would see no end
    // of the pipe, and join() would not return.
    unpacking.join();

    // A stop is no error: the call returns normally. The README, finished before the stop, is
    // kept, and only the half-written movie is removed.
    EXPECT_EQ(ended, "returned");
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"GAME/", "GAME/README.TXT"}));
}

TEST_F(ExtractTest, MemberThatCannotReplaceWhatIsThereIsNamed) {
    test::write_archive(archive("folder.zip"), ArchiveKind::Zip, {file_member("DATA/X.DAT", "x")});
    // DATA is a folder with a file in it after the first archive. A plain file of that name cannot
    // take its place, and the old content is not deleted to make room.
    test::write_archive(archive("file.zip"), ArchiveKind::Zip, {file_member("DATA", "now a file")});
    extract(archive("folder.zip"));

    const std::string error = extract_error(archive("file.zip"));

    EXPECT_THAT(error, StartsWith("Could not unpack DATA: "));
    EXPECT_THAT(error, HasSubstr("Directory not empty"));
}

TEST_F(ExtractTest, HardLinksAreMadeOnlyToMembersInside) {
    test::write_archive(archive("hard.tar"), ArchiveKind::Tar,
                        {file_member("game/data.bin", "data"), hardlink_member("copy.bin", "game/data.bin"),
                         hardlink_member("passwd", "/etc/passwd"),
                         hardlink_member("keep.txt", "../outside/keep.txt"),
                         symlink_member("game/s", "../game/data.bin"), hardlink_member("s2", "game/s")});

    extract(archive("hard.tar"));

    // s2 would be a second "../game/data.bin" link, one folder higher: out.
    EXPECT_EQ(tree(dest()), (std::set<std::string>{"game/", "game/data.bin", "copy.bin",
                                                   "game/s -> ../game/data.bin"}));
    // Equivalent paths mean one file with two names, where equal content alone would also fit a
    // copy.
    EXPECT_TRUE(fs::equivalent(dest() / "copy.bin", dest() / "game" / "data.bin"));
    // A link count of 1 shows that no second name for the outside file was made anywhere, not only
    // none in dest.
    EXPECT_EQ(fs::hard_link_count(outside() / "keep.txt"), 1u);
    expect_outside_untouched();
}

TEST_F(ExtractTest, DevicesAndPipesAreSkipped) {
    test::write_archive(archive("odd.tar"), ArchiveKind::Tar,
                        {test::fifo_member("pipe"), file_member("run.exe", "MZ")});

    extract(archive("odd.tar"));

    EXPECT_EQ(tree(dest()), std::set<std::string>{"run.exe"});
}

TEST_F(ExtractTest, OverwritesFilesOfTheSameNameAndKeepsTheOthers) {
    // One file is replaced, and one lies in a folder that the archive also writes to: "save" has
    // to be merged, not emptied first.
    test::write_file(dest() / "game.exe", "old");
    test::write_file(dest() / "save" / "slot1.sav", "progress");
    test::write_archive(archive("game.zip"), ArchiveKind::Zip,
                        {file_member("game.exe", "new"), file_member("save/readme.txt", "r")});

    extract(archive("game.zip"));

    EXPECT_EQ(test::read_file(dest() / "game.exe"), "new");
    EXPECT_EQ(test::read_file(dest() / "save" / "slot1.sav"), "progress");
    EXPECT_EQ(test::read_file(dest() / "save" / "readme.txt"), "r");
}

TEST_F(ExtractTest, ReadOnlyMembersStayWritableByTheOwner) {
    // A folder of mode 0500 would also keep an ordinary user from creating the file inside it, so
    // the owner's rights matter during the extraction as well as after it.
    test::write_archive(archive("ro.tar"), ArchiveKind::Tar,
                        {folder_member("locked", 0500), file_member("locked/game.sav", "s", 0400)});

    extract(archive("ro.tar"));

    // Only the owner's bits are compared; those of the group and of others may differ without
    // failing the test.
    EXPECT_EQ(fs::status(dest() / "locked").permissions() & fs::perms::owner_all, fs::perms::owner_all);
    const fs::perms file_perms = fs::status(dest() / "locked" / "game.sav").permissions();
    EXPECT_EQ(file_perms & (fs::perms::owner_read | fs::perms::owner_write),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ExtractTest, DestinationReachedThroughALinkStillReceivesTheMembers) {
    fs::create_directories(tmp_ / "real_games");
    // This link lies above the destination and belongs to the user's own layout, so it is
    // followed, unlike a link found inside the destination, which is replaced.
    fs::create_directory_symlink(tmp_ / "real_games", tmp_ / "games");
    test::write_archive(archive("game.zip"), ArchiveKind::Zip, {file_member("dir/run.exe", "MZ")});

    extract_archive(archive("game.zip"), tmp_ / "games" / "game", paths());

    EXPECT_EQ(test::read_file(tmp_ / "real_games" / "game" / "dir" / "run.exe"), "MZ");
}

}  // namespace
}  // namespace tavrin
