#include "library/library_file.h"

#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

const fs::path GOLDEN = fs::path(TAVRIN_SOURCE_DIR) / "tests" / "library" / "golden_library.json";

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
    EXPECT_EQ(serialize_library(*parsed), text);
}

TEST(LibraryFile, RejectsWhatIsNotAnArrayOfObjects) {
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
    const std::optional<Library> twice = parse_library(R"([{"id": "a", "x": 1, "id": "b"}])");
    ASSERT_TRUE(twice);
    EXPECT_EQ(serialize_library(*twice), "[\n  {\n    \"id\": \"b\",\n    \"x\": 1\n  }\n]");
}

TEST(LibraryFile, TextThatIsNotUtf8StillSaves) {
    TempDir dir;
    Json e = Json::object();
    e["id"] = "latin";
    e["extracted_path"] = "/games/caf\xe9";  // a Latin-1 folder name
    ASSERT_TRUE(write_library_file(dir / "library.json", {make_entry(e)}));
    const std::optional<Library> back = parse_library(read_file(dir / "library.json"));
    ASSERT_TRUE(back);
    EXPECT_EQ(entry_string(*back->front(), "extracted_path"), "/games/caf\uFFFD");
}

TEST(LibraryFile, MissingFileIsAnEmptyLibraryWithNothingToSetAside) {
    TempDir dir;
    const LoadedLibrary loaded = load_library_file(dir / "library.json");
    EXPECT_TRUE(loaded.library.empty());
    EXPECT_FALSE(loaded.set_aside_needed);
}

TEST(LibraryFile, FolderInPlaceOfTheFileIsSetAside) {
    TempDir dir;
    std::filesystem::create_directories(dir / "library.json");
    const LoadedLibrary loaded = load_library_file(dir / "library.json");
    EXPECT_TRUE(loaded.library.empty());
    EXPECT_TRUE(loaded.set_aside_needed);
}

TEST(LibraryFile, UnreadableFileIsSetAsideUnderAFreeName) {
    TempDir dir;
    const fs::path file = dir / "library.json";
    write_file(dir / "library.json.unreadable", "an earlier one");
    write_file(file, "{broken");

    const LoadedLibrary loaded = load_library_file(file);
    EXPECT_TRUE(loaded.library.empty());
    EXPECT_TRUE(loaded.set_aside_needed);

    ASSERT_TRUE(set_aside_library_file(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(read_file(dir / "library.json.unreadable"), "an earlier one");
    EXPECT_EQ(read_file(dir / "library.json.unreadable.1"), "{broken");
}

// Writes beyond a file-size limit fail as they would on a full disc.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_handler_);
    }

private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

TEST(LibraryFile, FailedWriteLeavesThePreviousFileWhole) {
    TempDir dir;
    const fs::path file = dir / "library.json";
    ASSERT_TRUE(write_library_file(file, golden_library()));
    const std::string before = read_file(file);

    Library big = golden_library();
    (*big.front())["name"] = std::string(100000, 'x');
    {
        FileSizeLimit limit(4096);
        EXPECT_FALSE(write_library_file(file, big));
    }
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace tavrin
