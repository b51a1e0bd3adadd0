#include "common/file_text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Everything the descriptor still gives, to its end.
bool read_all(int fd, std::string& out) {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(chunk, static_cast<size_t>(n));
    }
}

}  // namespace

std::optional<FileText> FileText::load(const std::filesystem::path& file) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    FileText text;
    const auto size = static_cast<size_t>(info.st_size);
    if (size > 0) {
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
                return text;
            }
            ::munmap(region, region_size);
        }
    }
    // Not mappable, or a size the file system does not know ahead.
    text.buffer_.reserve(size + simdjson::SIMDJSON_PADDING);
    if (!read_all(fd.get(), text.buffer_)) {
        return std::nullopt;
    }
    text.buffer_.reserve(text.buffer_.size() + simdjson::SIMDJSON_PADDING);
    text.data_ = text.buffer_.data();
    text.size_ = text.buffer_.size();
    text.capacity_ = text.buffer_.capacity();
    return text;
}

FileText::FileText(FileText&& other) noexcept { *this = std::move(other); }

FileText& FileText::operator=(FileText&& other) noexcept {
    if (this != &other) {
        release();
        buffer_ = std::move(other.buffer_);
        mapping_ = std::exchange(other.mapping_, nullptr);
        mapping_size_ = std::exchange(other.mapping_size_, 0);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        // A moved std::string may keep its characters in place or not: the
        // text points at whichever holds them now.
        data_ = mapping_ != nullptr ? static_cast<const char*>(mapping_) : buffer_.data();
        other.data_ = nullptr;
        if (mapping_ == nullptr) {
            capacity_ = buffer_.capacity();
        }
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
