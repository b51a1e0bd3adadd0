#include "common/file_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

std::string read_with_stream(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The text as simdjson reads it from the padded view: the value of "v".
std::string parsed_value(const FileText& text) {
    simdjson::ondemand::parser parser;
    simdjson::ondemand::document doc = parser.iterate(text.padded());
    return std::string(std::string_view(doc["v"].get_string()));
}

// Files that end anywhere in a page, right at its end included, and one
// that takes huge pages parse in place: the padding simdjson reads past the
// text is there.
TEST(FileText, ReadsRegularFilesWithThePaddingBehindTheirText) {
    test::TempDir dir;
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const std::string frame = R"({"v":""})";
    for (const size_t size : {frame.size(), page - 1, page, page + 1, 3 * page, size_t{5} << 20}) {
        const std::string value(size - frame.size(), 'x');
        const fs::path file = dir / ("f" + std::to_string(size) + ".json");
        test::write_file(file, R"({"v":")" + value + "\"}");

        const std::optional<FileText> text = FileText::load(file);
        ASSERT_TRUE(text) << size;
        EXPECT_EQ(text->view().size(), size);
        EXPECT_GE(text->capacity(), size + simdjson::SIMDJSON_PADDING);
        EXPECT_EQ(parsed_value(*text), value) << size;
    }
}

// Files whose size says nothing: a sysfs file reports a page's size, a
// /proc file no size at all. Both still read whole.
TEST(FileText, FilesThatReportAnotherSizeAreReadWhole) {
    for (const char* file : {"/sys/devices/system/cpu/online", "/proc/self/mountinfo"}) {
        const std::optional<FileText> text = FileText::load(file);
        ASSERT_TRUE(text) << file;
        EXPECT_FALSE(text->view().empty()) << file;
        EXPECT_EQ(text->view(), read_with_stream(file)) << file;
        EXPECT_GE(text->capacity(), text->view().size() + simdjson::SIMDJSON_PADDING) << file;
    }
}

TEST(FileText, AnEmptyFileGivesAnEmptyPaddedText) {
    test::TempDir dir;
    test::write_file(dir / "empty.json", "");
    const std::optional<FileText> text = FileText::load(dir / "empty.json");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->view().empty());
    EXPECT_GE(text->capacity(), simdjson::SIMDJSON_PADDING);
}

// Nothing to read: no file, a folder, a FIFO without a writer (which must
// not be waited on), a file without read permission.
TEST(FileText, WhatIsNoReadableFileGivesNothing) {
    test::TempDir dir;
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
    test::write_file(dir / "locked.json", "{}");
    fs::permissions(dir / "locked.json", fs::perms::none);
    for (const char* name : {"missing.json", "folder", "fifo"}) {
        EXPECT_FALSE(FileText::load(dir / name)) << name;
    }
    // Root reads whatever the permissions say.
    EXPECT_EQ(FileText::load(dir / "locked.json").has_value(), ::geteuid() == 0);
}

// A text loaded before the file was replaced by a rename keeps the old
// content; the next load sees the new one.
TEST(FileText, AFileReplacedByRenameIsReadAnew) {
    test::TempDir dir;
    test::write_file(dir / "db.json", R"({"v":"old"})");
    const std::optional<FileText> before = FileText::load(dir / "db.json");
    test::write_file(dir / "db.json.new", R"({"v":"new text"})");
    fs::rename(dir / "db.json.new", dir / "db.json");

    const std::optional<FileText> after = FileText::load(dir / "db.json");
    ASSERT_TRUE(before && after);
    EXPECT_EQ(parsed_value(*before), "old");
    EXPECT_EQ(parsed_value(*after), "new text");
}

// A text read from a file stays current while the file is unchanged, and
// every change shows: a file renamed over it, of any size, one rewritten in
// place with the same size, and one removed.
TEST(FileText, ATextIsCurrentUntilItsFileChanges) {
    test::TempDir dir;
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const std::string values[] = {"first", std::string(3 * page, 'y'), "short again", std::string(page - 9, 'z')};
    std::optional<FileText> earlier;
    for (size_t i = 0; i < std::size(values); ++i) {
        test::write_file(dir / "db.json.new", R"({"v":")" + values[i] + "\"}");
        fs::rename(dir / "db.json.new", dir / "db.json");
        if (earlier) {
            EXPECT_FALSE(earlier->is_current(dir / "db.json")) << i;
        }
        earlier = FileText::load(dir / "db.json");
        ASSERT_TRUE(earlier) << i;
        EXPECT_GE(earlier->capacity(), earlier->view().size() + simdjson::SIMDJSON_PADDING) << i;
        EXPECT_EQ(parsed_value(*earlier), values[i]) << i;
        EXPECT_TRUE(earlier->is_current(dir / "db.json")) << i;
    }

    // The same size, written into the same file.
    test::write_file(dir / "db.json", R"({"v":")" + std::string(page - 9, 'w') + "\"}");
    EXPECT_FALSE(earlier->is_current(dir / "db.json"));
    const std::optional<FileText> rewritten = FileText::load(dir / "db.json");
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(parsed_value(*rewritten), std::string(page - 9, 'w'));
    fs::remove(dir / "db.json");
    EXPECT_FALSE(rewritten->is_current(dir / "db.json"));
}

TEST(FileText, AMovedTextKeepsItsBytes) {
    test::TempDir dir;
    test::write_file(dir / "a.json", R"({"v":"small"})");
    test::write_file(dir / "b.json", R"({"v":")" + std::string(size_t{3} << 20, 'b') + "\"}");
    std::optional<FileText> small = FileText::load(dir / "a.json");
    std::optional<FileText> large = FileText::load(dir / "b.json");
    ASSERT_TRUE(small && large);
    const std::string large_copy(large->view());
    FileText moved_small = std::move(*small);
    FileText moved_large = std::move(*large);
    EXPECT_EQ(parsed_value(moved_small), "small");
    EXPECT_EQ(moved_large.view(), large_copy);
    moved_small = std::move(moved_large);
    EXPECT_EQ(moved_small.view(), large_copy);
}

}  // namespace
}  // namespace tavrin
