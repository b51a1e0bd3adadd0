#include "common/file_text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "common/descriptor.h"

namespace tavrin {

namespace {

// A read that meets a file being changed is made again this many times at
// most: a copy over the file ends within a few of them.
constexpr int READ_ATTEMPTS = 4;
// Buffers from this size on come from huge pages, aligned to their size.
constexpr size_t HUGE_PAGE = size_t{2} << 20;

// Everything the descriptor gives from its start to its end, into the
// buffer with the padding behind it; the number of bytes, or nothing on a
// read error. `expected` is the size the file reports.
std::optional<size_t> read_all(int fd, size_t expected, ReadBuffer& buffer) {
    constexpr size_t PADDING = simdjson::SIMDJSON_PADDING;
    constexpr size_t MIN_ROOM = 4096;
    // Room for the end of the file to show itself without a grow.
    buffer.grow(expected + MIN_ROOM + PADDING, 0);
    size_t done = 0;
    for (;;) {
        if (buffer.capacity() - done < MIN_ROOM + PADDING) {
            buffer.grow(2 * buffer.capacity(), done);
        }
        const ssize_t n = ::pread(fd, buffer.data() + done, buffer.capacity() - done - PADDING,
                                  static_cast<off_t>(done));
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

bool same_time(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool same_file_state(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && same_time(a.st_mtim, b.st_mtim) &&
           same_time(a.st_ctim, b.st_ctim);
}

char* first_huge_page(const MappedRegion& region) {
    const auto start = reinterpret_cast<uintptr_t>(region.start());
    return reinterpret_cast<char*>((start + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE);
}

// Anonymous memory of at least `size` bytes starting on a huge page,
// marked for huge pages.
std::optional<MappedRegion> map_huge_page_buffer(size_t size) {
    const size_t rounded = (size + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* start = ::mmap(nullptr, rounded + HUGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) {
        return std::nullopt;
    }
    MappedRegion region(start, rounded + HUGE_PAGE);
    ::madvise(first_huge_page(region), rounded, MADV_HUGEPAGE);
    return region;
}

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

void ReadBuffer::grow(size_t size, size_t keep) {
    if (size <= capacity_) {
        return;
    }
    if (size >= HUGE_PAGE) {
        if (std::optional<MappedRegion> region = map_huge_page_buffer(size)) {
            char* data = first_huge_page(*region);
            if (keep > 0) {
                std::memcpy(data, data_, keep);
            }
            large_ = std::move(*region);
            small_.reset();
            data_ = data;
            capacity_ = static_cast<size_t>(static_cast<char*>(large_.start()) + large_.size() - data);
            return;
        }
    }
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    if (keep > 0) {
        std::memcpy(bytes.get(), data_, keep);
    }
    small_ = std::move(bytes);
    large_ = MappedRegion();
    data_ = small_.get();
    capacity_ = size;
}

std::optional<FileText> FileText::load(const std::filesystem::path& file) {
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat before {};
    if (fd.get() < 0 || ::fstat(fd.get(), &before) != 0 || !S_ISREG(before.st_mode)) {
        return std::nullopt;
    }
    FileText text;
    for (int attempt = 0; attempt < READ_ATTEMPTS; ++attempt) {
        const std::optional<size_t> length = read_all(fd.get(), static_cast<size_t>(before.st_size), text.buffer_);
        struct stat after {};
        if (!length || ::fstat(fd.get(), &after) != 0) {
            return std::nullopt;
        }
        // Unchanged while it was read: the text is the file's at one time.
        // A file that reports another size than it has (as /proc and sysfs
        // files do) stays unchanged all the same.
        if (same_file_state(before, after)) {
            text.state_ = after;
            text.point_at(text.buffer_, *length);
            return text;
        }
        before = after;
    }
    return std::nullopt;
}

bool FileText::is_current(const std::filesystem::path& file) const {
    struct stat now {};
    return ::stat(file.c_str(), &now) == 0 && same_file_state(state_, now);
}

void FileText::point_at(const ReadBuffer& buffer, size_t size) {
    data_ = buffer.data();
    size_ = size;
    capacity_ = buffer.capacity();
}

}  // namespace tavrin
