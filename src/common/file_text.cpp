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

// One anonymous region with a zero page beyond the file's last page, then the
// file mapped over its start, its pages brought in at once: the padding
// behind the text is the rest of the last page and the zero page.
std::optional<MappedRegion> map_with_padding(int fd, size_t size) {
    const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t region_size = (size + page - 1) / page * page + page;
    void* start = ::mmap(nullptr, region_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        return std::nullopt;
    }
    MappedRegion region(start, region_size);
    if (::mmap(start, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, fd, 0) == MAP_FAILED) {
        return std::nullopt;
    }
    return region;
}

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

MappedRegion::MappedRegion(MappedRegion&& other) noexcept
    : start_(std::exchange(other.start_, nullptr)), size_(std::exchange(other.size_, 0)) {}

// The region held before goes with `other`.
MappedRegion& MappedRegion::operator=(MappedRegion&& other) noexcept {
    std::swap(start_, other.start_);
    std::swap(size_, other.size_);
    return *this;
}

MappedRegion::~MappedRegion() {
    if (start_ != nullptr) {
        ::munmap(start_, size_);
    }
}

bool KeptMapping::serves(const struct stat& info) const {
    return region_.start() != nullptr && device_ == info.st_dev && inode_ == info.st_ino &&
           size_ == static_cast<size_t>(info.st_size) && same_time(modified_, info.st_mtim) &&
           same_time(changed_, info.st_ctim);
}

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

std::optional<FileText> FileText::load(const std::filesystem::path& file, KeptMapping& kept) {
    return load(file, &kept);
}

std::optional<FileText> FileText::load(const std::filesystem::path& file, KeptMapping* kept) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    FileText text;
    const auto size = static_cast<size_t>(info.st_size);
    if (kept != nullptr && kept->serves(info)) {
        text.point_at(kept->region_, size);
        return text;
    }
    if (size > 0) {
        if (std::optional<MappedRegion> region = map_with_padding(fd.get(), size)) {
            MappedRegion& owner = kept != nullptr ? kept->region_ : text.own_region_;
            owner = std::move(*region);
            if (kept != nullptr) {
                kept->size_ = size;
                kept->device_ = info.st_dev;
                kept->inode_ = info.st_ino;
                kept->modified_ = info.st_mtim;
                kept->changed_ = info.st_ctim;
            }
            text.point_at(owner, size);
            return text;
        }
    }
    // Not mappable, or of a size the file system does not know ahead.
    const std::optional<size_t> length = read_all(fd.get(), size, text.own_buffer_);
    if (!length) {
        return std::nullopt;
    }
    text.data_ = text.own_buffer_.data();
    text.size_ = *length;
    text.capacity_ = text.own_buffer_.capacity();
    return text;
}

void FileText::point_at(const MappedRegion& region, size_t size) {
    mapped_ = true;
    data_ = static_cast<const char*>(region.start());
    size_ = size;
    capacity_ = region.size();
}

}  // namespace tavrin
