/*
 * Checks how a library of games becomes JSON text and is read back, and how that text is loaded,
 * saved and set aside on disk. The text tests call serialize_library and parse_library directly,
 * and some compare the result with a golden file. The disk tests each work in a temporary folder.
 * Loading returns the entries together with set_aside_needed: a missing file gives an empty
 * library without the flag, while something present but unreadable gives an empty library with it.
 * The flag tells the caller to move the file away with set_aside_library_file.
 */
#include "library/library_file.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/json_reader.h"
#include "support/file_rewriter.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::FileSizeLimit;
using test::TempDir;
using test::write_file;

const fs::path GOLDEN = fs::path(TAVRIN_SOURCE_DIR) / "tests" / "library" / "golden_library.json";

// Must match golden_library.json value for value. Fields are written in the order they are
// assigned here, so moving a line changes the expected text as much as changing a value does.
Library golden_library() {
    Json first = Json::object();
    first["id"] = "cafe";
    first["name"] = "Caf\u00e9 \u00fcber \U0001F600";
    first["archive_name"] = "a/b \"q\" \\ \x7f";
    first["extracted_path"] = "/games/x";
    first["exe_path"] = "";
    first["memsize"] = 16;
    first["xms"] = true;
    first["cd_isos"] = Json::array();
    first["controller_map"] = Json::object();
    first["ctl"] = "\b\f\n\r\t\x01\x1f";
    first["extra"] = Json::object({{"nested", Json::array({1, false, nullptr, 2.5})}});
    Json second = Json::object();
    second["id"] = "two";
    second["name"] = "Two";
    return {make_entry(first), make_entry(second)};
}

TEST(LibraryFile, SerialisesByteForByteLikeTheGoldenFile) {
    EXPECT_EQ(serialize_library(golden_library()), read_file(GOLDEN));
    EXPECT_EQ(serialize_library({}), "[]");
}

TEST(LibraryFile, RoundTripKeepsFieldsOrderAndUnknownValues) {
    const std::string text = read_file(GOLDEN);
    const std::optional<Library> parsed = parse_library(text);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ(entry_name(*parsed->front()), "Caf\u00e9 \u00fcber \U0001F600");
    EXPECT_EQ(parsed->front()->begin().key(), "id");
    // Comparing the whole text also covers the fields that are not looked at one by one above, and
    // their order.
    EXPECT_EQ(serialize_library(*parsed), text);
}

TEST(LibraryFile, RejectsWhatIsNotAnArrayOfObjects) {
    // Empty text is an error and not an empty library, and one element that is no object spoils
    // the whole array. The last three are an array cut short and two with something after the
    // closing bracket.
    for (const char* text : {"", "not json", "{\"id\": \"x\"}", "[1, 2]", "[{}, \"x\"]", "[{\"a\": 1}", "[{}] x", "[{}]]"}) {
        EXPECT_FALSE(parse_library(text)) << text;
    }
    EXPECT_TRUE(parse_library("[]"));
}

TEST(LibraryFile, ReadsLargeNumbersAndRepeatedNamesAsBefore) {
    // Numbers beyond 64 bits, and a name given twice (last value, first place).
    const std::optional<Library> parsed =
        parse_library(R"([{"id": "a", "big": 123456789012345678901234567890, "id": "b"}])");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(serialize_library(*parsed), "[\n  {\n    \"id\": \"b\",\n    \"big\": 1.2345678901234568e+29\n  }\n]");
    // The repeated name again without the large number, since the rule must not depend on what
    // else the text holds.
    const std::optional<Library> twice = parse_library(R"([{"id": "a", "x": 1, "id": "b"}])");
    ASSERT_TRUE(twice);
    EXPECT_EQ(serialize_library(*twice), "[\n  {\n    \"id\": \"b\",\n    \"x\": 1\n  }\n]");
}

// Escapes are decoded in names as well as in values, including \/ for a plain slash, and spaces
// around colons and commas make no difference.
TEST(LibraryFile, NamesAndTextsReadTheSameWithAndWithoutEscapes) {
    const std::optional<Library> parsed = parse_library(
        "[{\"caf\\u00e9\": \"a\\\"b\\\\c\\/d\\n\", \"plain\": \"x y\"  ,  \"last\" :\"\\u00e9t\\u00e9\" ,\"e\":\"\"}]");
    ASSERT_TRUE(parsed);
    const Json& entry = *parsed->front();
    EXPECT_EQ(entry_string(entry, "caf\u00e9"), "a\"b\\c/d\n");
    EXPECT_EQ(entry_string(entry, "plain"), "x y");
    EXPECT_EQ(entry_string(entry, "last"), "\u00e9t\u00e9");
    // The fallback is not used for a field that is present but empty.
    EXPECT_EQ(entry_string(entry, "e", "fallback"), "");
}

TEST(LibraryFile, BytesThatAreNotUtf8ComeBackExactlyFromAPureAsciiFile) {
    struct Case {
        std::string text;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"/games/caf\xe9", R"("/games/caf\udce9")"},                     // a Latin-1 folder name
        {"\xff\x80", R"("\udcff\udc80")"},                               // bytes that never start a character
        {"ok\xc3", R"("ok\udcc3")"},                                     // a character cut short
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},                     // a surrogate written as UTF-8
        {"\xc0\xaf", R"("\udcc0\udcaf")"},                               // an overlong slash
        {"\xc3\xa9\xe9\xf0\x9f\x98\x80", R"("\u00e9\udce9\ud83d\ude00")"},  // valid and not, side by side
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Json e = Json::object();
        e["extracted_path"] = c.text;
        // A name has to carry such bytes through the file just as a value does.
        e["key " + c.text] = true;
        ASSERT_EQ(write_library_file(dir / "library.json", {make_entry(e)}), std::error_code());
        const std::string text = read_file(dir / "library.json");
        EXPECT_NE(text.find("\"extracted_path\": " + c.written), std::string::npos) << text;
        // Where char is signed, bytes from 0x80 up are negative and fail the first comparison;
        // where it is unsigned they fail the second. DEL, 0x7f, has to be escaped too.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char ch) { return ch > 0 && ch < 0x7f; }));

        const LoadedLibrary back = load_library_file(dir / "library.json");
        ASSERT_EQ(back.library.size(), 1u);
        EXPECT_EQ(*back.library.front(), e);
    }
}

TEST(LibraryFile, SurrogateEscapesThatStandForNoByteAreStillRefused) {
    for (const char* text : {R"([{"a": "\udc00"}])", R"([{"a": "\udd80"}])", R"([{"a": "\ud800"}])",
                             R"([{"a": "\ud800\udc80"}])", R"([{"\udc7f": 1}])", R"([{"a": "\udcg0"}])"}) {
        SCOPED_TRACE(text);
        const std::optional<Library> parsed = parse_library(text);
        if (std::string_view(text).find("\\ud800\\udc80") != std::string_view::npos) {
            // A high and a low surrogate together are one character.
            ASSERT_TRUE(parsed);
            EXPECT_EQ(entry_string(*parsed->front(), "a"), "\xf0\x90\x82\x80");
        } else {
            EXPECT_FALSE(parsed);
        }
    }
}

// Arrays inside each other, closed properly, so that depth is the only thing wrong with the text:
// nested(2) is "[[]]".
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(LibraryFile, NestingBeyondTheBoundIsUnreadableNotACrash) {
    // Within the bound the file reads as before; beyond it, the reader stops
    // instead of running out of stack, with either parser.
    const std::string shallow = "[{\"x\": " + nested(MAX_JSON_DEPTH - 1) + "}]";
    // The surrounding array and object add two levels, so MAX_JSON_DEPTH + 1 brackets are open at
    // the deepest point here. The loop below starts just one level deeper, which pins the bound
    // exactly.
    ASSERT_TRUE(parse_library(shallow));
    for (size_t depth : {MAX_JSON_DEPTH, size_t{50000}}) {
        SCOPED_TRACE(depth);
        EXPECT_FALSE(parse_library("[{\"x\": " + nested(depth) + "}]"));
        // A number only the second parser reads sends the text to it.
        EXPECT_FALSE(parse_library("[{\"n\": 1e999, \"x\": " + nested(depth) + "}]"));
    }

    TempDir dir;
    // The same text from disk counts as a damaged file and does not end the program.
    write_file(dir / "library.json", "[{\"x\": " + nested(50000) + "}]");
    const LoadedLibrary loaded = load_library_file(dir / "library.json");
    EXPECT_TRUE(loaded.library.empty());
    EXPECT_TRUE(loaded.set_aside_needed);
}

TEST(LibraryFile, PipesAndHugeFilesAreUnreadableAndNeverRead) {
    TempDir dir;
    // A pipe with no writer would block a read for ever.
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0600), 0);
    // A sparse file far larger than any library.
    { std::ofstream(dir / "huge.json") << "["; }
    // 300 << 20 is 300 MiB. Growing the file this way writes no data, so the test stays quick and
    // needs little disk space.
    fs::resize_file(dir / "huge.json", std::uintmax_t{300} << 20);
    // The link is tested as well because the kind of file that matters is that of its target, not
    // of the link itself.
    fs::create_symlink("pipe.json", dir / "link-to-pipe.json");
    for (const char* name : {"pipe.json", "huge.json", "link-to-pipe.json"}) {
        SCOPED_TRACE(name);
        const LoadedLibrary loaded = load_library_file(dir / name);
        EXPECT_TRUE(loaded.library.empty());
        EXPECT_TRUE(loaded.set_aside_needed);
    }
}

TEST(LibraryFile, LeftoverTemporaryFilesOfFinishedProcessesAreRemoved) {
    TempDir dir;
    const fs::path file = dir / "library.json";
    // The child ends at once and is waited for below, which leaves a number that belonged to a
    // real process and now belongs to none. Without the wait it would remain a zombie and still
    // count as existing.
    const pid_t finished = ::fork();
    if (finished == 0) {
        ::_exit(0);
    }
    ASSERT_GT(finished, 0);
    ::waitpid(finished, nullptr, 0);
    // The parent serves as a running process other than this one.
    const std::string alive = std::to_string(::getppid());
    // A file with the caller's own number is removed like that of the finished process. The file
    // of another running process stays, and so does one whose suffix is not a number.
    for (const std::string& suffix : {std::to_string(finished), std::to_string(::getpid()), alive, std::string("x1")}) {
        write_file(file.string() + ".saving-" + suffix, "[");
    }
    write_file(file, "[]");

    remove_abandoned_saves(file);

    std::set<std::string> left;
    for (const auto& item : fs::directory_iterator(dir.path())) {
        left.insert(item.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"library.json", "library.json.saving-" + alive, "library.json.saving-x1"}));
}

TEST(LibraryFile, SavingKeepsALinkALinkAndThePermissionBits) {
    TempDir dir;
    const fs::path real = dir / "data" / "my-library.json";
    write_file(real, "[]");
    // A mode set by hand, so that a save which creates a new file with default permissions would
    // show.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const fs::path file = dir / "library.json";
    fs::create_symlink("data/my-library.json", file);

    ASSERT_EQ(write_library_file(file, golden_library()), std::error_code());

    EXPECT_TRUE(fs::is_symlink(file));
    // The link text is still the relative path, so the link was not rewritten on the way.
    EXPECT_EQ(fs::read_symlink(file), "data/my-library.json");
    EXPECT_EQ(read_file(real), read_file(GOLDEN));
    EXPECT_EQ(fs::status(real).permissions(), fs::perms(0640));
    // The real file is alone in its folder: the save left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "data"), fs::directory_iterator()), 1);
}

// A library of `games` entries named after `name`.
Library library_of(size_t games, const std::string& name) {
    Library library;
    for (size_t i = 0; i < games; ++i) {
        Json entry = Json::object();
        entry["id"] = "game" + std::to_string(i);
        entry["name"] = name + " " + std::to_string(i);
        entry["archive_name"] = "game" + std::to_string(i) + ".zip";
        entry["extracted_path"] = "/games/game" + std::to_string(i);
        library.push_back(make_entry(entry));
    }
    return library;
}

// A library file copied over in place while it is read gives the old
// library, the new one, or counts as unreadable as a damaged file does.
TEST(LibraryFile, AFileCopiedOverWhileItIsReadGivesTheOldOrTheNewLibrary) {
    TempDir dir;
    const fs::path file = dir / "library.json";
    // The two texts differ in length and in every name, so a mixture of them equals neither.
    const std::string old_text = serialize_library(library_of(3000, "Old"));
    const std::string new_text = serialize_library(library_of(4000, "New"));
    write_file(file, old_text);
    std::set<std::string> seen;
    test::InPlaceRewriter rewriter(file, {new_text, old_text});
    // Counting rewrites and not loads makes sure the file is replaced often enough, however fast a
    // load is.
    while (rewriter.rewrites() < 50) {
        const LoadedLibrary loaded = load_library_file(file);
        if (loaded.set_aside_needed) {
            ASSERT_TRUE(loaded.library.empty());
            seen.insert("unreadable");
        } else {
            const std::string text = serialize_library(loaded.library);
            ASSERT_TRUE(text == old_text || text == new_text);
            seen.insert(text == old_text ? "old" : "new");
        }
        rewriter.read_done();
    }
    EXPECT_GT(seen.size(), 1u);  // the file did change under the loop
}

TEST(LibraryFile, MissingFileIsAnEmptyLibraryWithNothingToSetAside) {
    TempDir dir;
    const LoadedLibrary loaded = load_library_file(dir / "library.json");
    EXPECT_TRUE(loaded.library.empty());
    EXPECT_FALSE(loaded.set_aside_needed);
}

// A folder cannot be read as a library, but unlike a missing file it occupies the name, so it has
// to be moved away.
TEST(LibraryFile, FolderInPlaceOfTheFileIsSetAside) {
    TempDir dir;
    std::filesystem::create_directories(dir / "library.json");
    const LoadedLibrary loaded = load_library_file(dir / "library.json");
    EXPECT_TRUE(loaded.library.empty());
    EXPECT_TRUE(loaded.set_aside_needed);
}

// An earlier set-aside file is never overwritten: with .unreadable taken, the next one gets
// .unreadable.1.
TEST(LibraryFile, UnreadableFileIsSetAsideUnderAFreeName) {
    TempDir dir;
    const fs::path file = dir / "library.json";
    write_file(dir / "library.json.unreadable", "an earlier one");
    write_file(file, "{broken");

    const LoadedLibrary loaded = load_library_file(file);
    EXPECT_TRUE(loaded.library.empty());
    EXPECT_TRUE(loaded.set_aside_needed);

    ASSERT_EQ(set_aside_library_file(file), std::error_code());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(dir / "library.json.unreadable"), "an earlier one");
    EXPECT_EQ(read_file(dir / "library.json.unreadable.1"), "{broken");
}

TEST(LibraryFile, FailedWriteLeavesThePreviousFileWhole) {
    TempDir dir;
    const fs::path file = dir / "library.json";
    ASSERT_EQ(write_library_file(file, golden_library()), std::error_code());
    const std::string before = read_file(file);

    // The long name alone takes the text far beyond the 4096 bytes allowed below, so the write
    // fails partway.
    Library big = golden_library();
    (*big.front())["name"] = std::string(100000, 'x');
    {
        // The limit object lives only in this block, so the checks after it run without the limit.
        FileSizeLimit limit(4096);
        EXPECT_EQ(write_library_file(file, big), std::errc::file_too_large);
    }
    EXPECT_EQ(read_file(file), before);
    // The failed save also cleaned up after itself, leaving just the library file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tavrin
