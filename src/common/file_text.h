#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <simdjson.h>
#include <sys/stat.h>

namespace tavrin {

// Memory that files are read into, with room for simdjson's padding behind
// the text. Its bytes are not cleared when it grows.
class ReadBuffer {
public:
    char* data() const { return bytes_.get(); }
    size_t capacity() const { return capacity_; }
    // Room for at least `size` bytes; the first `keep` bytes stay.
    void grow(size_t size, size_t keep);

private:
    std::unique_ptr<char[]> bytes_;
    size_t capacity_ = 0;
};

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

// What a thread keeps of a file it reads again and again (the games
// database, read on every lookup and search): the file's mapping, used again
// while the path names the same file unchanged (device, inode, size, change
// times). Mapping anew on every call costs more than the walk over the text;
// a file changed or replaced in any way is mapped anew at the next load.
class KeptMapping {
private:
    friend class FileText;
    bool serves(const struct stat& info) const;

    MappedRegion region_;
    size_t size_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    timespec modified_{};
    timespec changed_{};
};

// The whole text of a file for simdjson to parse, with the padding simdjson
// reads past the end always there. A regular file is mapped into memory, its
// pages brought in at once, and one zero page behind them; a file the system
// will not map (or one that reports no size, as /proc files do) is read
// instead. The text is the file as it was opened: a file replaced by a rename
// afterwards is seen at the next load.
class FileText {
public:
    // Nothing when the file cannot be opened or read, or is not a regular
    // file (a FIFO or a device is never waited on).
    static std::optional<FileText> load(const std::filesystem::path& file);
    // The same, through a thread's kept mapping; the text then lives in that
    // mapping until its next load.
    static std::optional<FileText> load(const std::filesystem::path& file, KeptMapping& kept);

    std::string_view view() const { return {data_, size_}; }
    simdjson::padded_string_view padded() const { return simdjson::padded_string_view(data_, size_, capacity_); }
    // Bytes readable from the start of the text, padding included.
    size_t capacity() const { return capacity_; }
    bool is_mapped() const { return mapped_; }

private:
    FileText() = default;
    static std::optional<FileText> load(const std::filesystem::path& file, KeptMapping* kept);
    void point_at(const MappedRegion& region, size_t size);

    const char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    bool mapped_ = false;
    // The mapped region (the file's pages and a zero page behind them) when
    // this text owns it; empty when the text was read into a buffer or lives
    // in a kept mapping.
    MappedRegion own_region_;
    ReadBuffer own_buffer_;
};

}  // namespace tavrin
