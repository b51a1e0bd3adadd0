#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <simdjson.h>
#include <sys/stat.h>

namespace tavrin {

// A region of mapped memory, unmapped when it goes.
class MappedRegion {
public:
    MappedRegion() = default;
    MappedRegion(void* start, size_t size) : start_(start), size_(size) {}
    MappedRegion(MappedRegion&& other) noexcept;
    MappedRegion& operator=(MappedRegion&& other) noexcept;
    MappedRegion(const MappedRegion&) = delete;
    MappedRegion& operator=(const MappedRegion&) = delete;
    ~MappedRegion();

    void* start() const { return start_; }
    size_t size() const { return size_; }

private:
    void* start_ = nullptr;
    size_t size_ = 0;
};

// Memory that files are read into, with room for simdjson's padding behind
// the text. Its bytes are not cleared when it grows. A large buffer is
// backed by huge pages where the kernel offers them: on virtual machines
// every first touch of a 4 KB page is costly, and a database's worth of
// them costs more than reading the file.
class ReadBuffer {
public:
    char* data() const { return data_; }
    size_t capacity() const { return capacity_; }
    // Room for at least `size` bytes; the first `keep` bytes stay.
    void grow(size_t size, size_t keep);

private:
    std::unique_ptr<char[]> small_;
    MappedRegion large_;
    char* data_ = nullptr;
    size_t capacity_ = 0;
};

// The whole text of a file for simdjson to parse, with the padding simdjson
// reads past the end always there. The text is read into memory of the
// program's own, never mapped: a file written over while it is read (`cp`
// truncates it first) cannot pull the text from under the reader. A read
// during which the file changed is made again, and fails when the file
// keeps changing. The text is the file as it was opened: a file replaced by
// a rename afterwards is seen at the next load.
class FileText {
public:
    // Nothing when the file cannot be opened or read, is not a regular file
    // (a FIFO or a device is never waited on), or changed during every read.
    static std::optional<FileText> load(const std::filesystem::path& file);

    // Whether `file` still names the file this text was read from, unchanged
    // since (device, inode, size, change times).
    bool is_current(const std::filesystem::path& file) const;

    std::string_view view() const { return {data_, size_}; }
    simdjson::padded_string_view padded() const { return simdjson::padded_string_view(data_, size_, capacity_); }
    // Bytes readable from the start of the text, padding included.
    size_t capacity() const { return capacity_; }

private:
    FileText() = default;
    void point_at(const ReadBuffer& buffer, size_t size);

    const char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    ReadBuffer buffer_;
    struct stat state_ {};  // the file's, when the text was read
};

}  // namespace tavrin
