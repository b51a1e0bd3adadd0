/*
 * Rewrites a file from a background thread in step with a reader. The thread writes a text, counts
 * it, then sleeps until two more reads are reported or the destructor asks it to stop; one mutex
 * guards the counters and the stop flag.
 */
#include "support/file_rewriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tavrin::test {

namespace {

// Small enough that a reader often meets a file half written.
constexpr size_t PIECE_BYTES = 16 * 1024;

void write_in_place(const std::filesystem::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error("cannot rewrite " + file.string());
    }
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, std::min(PIECE_BYTES, text.size() - done));
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace

// The thread is the last member, so all that run() uses exists before it starts. There must be at
// least one text.
InPlaceRewriter::InPlaceRewriter(std::filesystem::path file, std::vector<std::string> texts)
    : file_(std::move(file)), texts_(std::move(texts)), thread_([this] { run(); }) {}

InPlaceRewriter::~InPlaceRewriter() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void InPlaceRewriter::read_done() {
    {
        const std::lock_guard lock(mutex_);
        ++reads_;
    }
    changed_.notify_all();
}

size_t InPlaceRewriter::rewrites() {
    const std::lock_guard lock(mutex_);
    return rewrites_;
}

void InPlaceRewriter::run() {
    for (size_t next = 0;; next = (next + 1) % texts_.size()) {
        write_in_place(file_, texts_[next]);
        std::unique_lock lock(mutex_);
        ++rewrites_;
        const size_t reads_before = reads_;
        // With 5 reads counted here it waits for the 7th: read 6 may have begun during the
        // writing, read 7 began after it.
        changed_.wait(lock, [&] { return stop_ || reads_ >= reads_before + 2; });
        if (stop_) {
            return;
        }
    }
}

}  // namespace tavrin::test
