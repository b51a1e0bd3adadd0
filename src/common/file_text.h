#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <simdjson.h>

namespace tavrin {

// The whole text of a file for simdjson to parse, with the padding simdjson
// reads past the end always there. A regular file is mapped into memory,
// its pages brought in at once: the program reads the games database on
// every lookup and search, and a fresh buffer per call costs more in first
// touches of memory than the parse itself. A file the system will not map
// (or one that reports no size, as /proc files do) is read instead. The text
// is a snapshot of the file as it was opened: a file replaced by a rename
// afterwards is seen at the next load.
class FileText {
public:
    // Nothing when the file cannot be opened or read, or is not a regular
    // file (a FIFO or a device is never waited on).
    static std::optional<FileText> load(const std::filesystem::path& file);

    FileText(FileText&& other) noexcept;
    FileText& operator=(FileText&& other) noexcept;
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText();

    std::string_view view() const { return {data_, size_}; }
    simdjson::padded_string_view padded() const { return simdjson::padded_string_view(data_, size_, capacity_); }
    // Bytes readable from the start of the text, padding included.
    size_t capacity() const { return capacity_; }
    bool is_mapped() const { return mapping_size_ > 0; }

private:
    FileText() = default;
    void release();

    const char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    // The mapped region (the file's pages and one zero page behind them), or
    // nothing when the text was read into `buffer_`.
    void* mapping_ = nullptr;
    size_t mapping_size_ = 0;
    std::string buffer_;
};

}  // namespace tavrin
