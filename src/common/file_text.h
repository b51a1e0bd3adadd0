#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include <simdjson.h>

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

// What a thread keeps for a file it reads again and again (the games
// database, read on every lookup and search). Its first load maps the file,
// so a process that reads it once touches no fresh memory; later loads read
// into the kept buffer, whose pages were touched once, which costs less than
// mapping anew.
struct RereadBuffer {
    ReadBuffer buffer;
    bool mapped_once = false;
};

// The whole text of a file for simdjson to parse, with the padding simdjson
// reads past the end always there. A regular file is mapped into memory, its
// pages brought in at once, and one zero page behind them; a file the system
// will not map (or one that reports no size, as /proc files do) is read
// instead. The text is a snapshot of the file as it was opened: a file
// replaced by a rename afterwards is seen at the next load.
class FileText {
public:
    // Nothing when the file cannot be opened or read, or is not a regular
    // file (a FIFO or a device is never waited on).
    static std::optional<FileText> load(const std::filesystem::path& file);
    // The same, through a thread's kept buffer; the text then lives in that
    // buffer until its next load.
    static std::optional<FileText> load(const std::filesystem::path& file, RereadBuffer& reread);

    FileText(FileText&& other) noexcept;
    FileText& operator=(FileText&& other) noexcept;
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText();

    std::string_view view() const { return {data_, size_}; }
    simdjson::padded_string_view padded() const { return simdjson::padded_string_view(data_, size_, capacity_); }
    // Bytes readable from the start of the text, padding included.
    size_t capacity() const { return capacity_; }
    bool is_mapped() const { return mapping_ != nullptr; }

private:
    FileText() = default;
    static std::optional<FileText> load(const std::filesystem::path& file, RereadBuffer* reread);
    void release();

    const char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    // The mapped region (the file's pages and a zero page behind them), or
    // nothing when the text was read into a buffer.
    void* mapping_ = nullptr;
    size_t mapping_size_ = 0;
    ReadBuffer own_;
};

}  // namespace tavrin
