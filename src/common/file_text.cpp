#include "common/file_text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace tavrin {

namespace {

// Closes the descriptor whatever way the load ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Everything the descriptor gives, to its end, into the buffer with the
// padding behind it; the number of bytes, or nothing on a read error.
std::optional<size_t> read_all(int fd, size_t expected, ReadBuffer& buffer) {
    constexpr size_t PADDING = simdjson::SIMDJSON_PADDING;
    constexpr size_t MIN_ROOM = 4096;
    buffer.grow(std::max(expected, MIN_ROOM) + PADDING, 0);
    size_t done = 0;
    for (;;) {
        if (buffer.capacity() - done < MIN_ROOM + PADDING) {
            buffer.grow(2 * buffer.capacity(), done);
        }
        const ssize_t n = ::read(fd, buffer.data() + done, buffer.capacity() - done - PADDING);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return std::nullopt;
        }
        if (n == 0) {
            return done;
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

void ReadBuffer::grow(size_t size, size_t keep) {
    if (size <= capacity_) {
        return;
    }
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    if (keep > 0) {
        std::memcpy(bytes.get(), bytes_.get(), keep);
    }
    bytes_ = std::move(bytes);
    capacity_ = size;
}

std::optional<FileText> FileText::load(const std::filesystem::path& file) { return load(file, nullptr); }

std::optional<FileText> FileText::load(const std::filesystem::path& file, RereadBuffer& reread) {
    return load(file, &reread);
}

std::optional<FileText> FileText::load(const std::filesystem::path& file, RereadBuffer* reread) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    FileText text;
    const auto size = static_cast<size_t>(info.st_size);
    const bool reread_into_buffer = reread != nullptr && reread->mapped_once;
    if (size > 0 && !reread_into_buffer) {
        // One anonymous region with a zero page beyond the file's last page,
        // then the file mapped over its start: the padding behind the text
        // is the rest of the last page and the zero page.
        const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t region_size = (size + page - 1) / page * page + page;
        void* region = ::mmap(nullptr, region_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region != MAP_FAILED) {
            if (::mmap(region, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd.get(), 0) != MAP_FAILED) {
                text.mapping_ = region;
                text.mapping_size_ = region_size;
                text.data_ = static_cast<const char*>(region);
                text.size_ = size;
                text.capacity_ = region_size;
                if (reread != nullptr) {
                    reread->mapped_once = true;
                }
                return text;
            }
            ::munmap(region, region_size);
        }
    }
    // Read again by this thread, not mappable, or of a size the file system
    // does not know ahead.
    ReadBuffer& buffer = reread_into_buffer ? reread->buffer : text.own_;
    const std::optional<size_t> length = read_all(fd.get(), size, buffer);
    if (!length) {
        return std::nullopt;
    }
    text.data_ = buffer.data();
    text.size_ = *length;
    text.capacity_ = buffer.capacity();
    return text;
}

FileText::FileText(FileText&& other) noexcept { *this = std::move(other); }

FileText& FileText::operator=(FileText&& other) noexcept {
    if (this != &other) {
        release();
        own_ = std::move(other.own_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mapping_size_ = std::exchange(other.mapping_size_, 0);
    }
    return *this;
}

FileText::~FileText() { release(); }

void FileText::release() {
    if (mapping_ != nullptr) {
        ::munmap(mapping_, mapping_size_);
        mapping_ = nullptr;
        mapping_size_ = 0;
    }
}

}  // namespace tavrin
