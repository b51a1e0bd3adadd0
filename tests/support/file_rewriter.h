#pragma once

#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::test {

// While it lives, a thread writes a file over and over in place, as `cp`
// onto an existing file does: it truncates the file, then writes the next of
// the texts in pieces, so the file shrinks under any reader at every
// truncation. After each text it waits until the reader has ended two more
// reads: one that met the writing and one that found the text whole.
class InPlaceRewriter {
public:
    InPlaceRewriter(std::filesystem::path file, std::vector<std::string> texts);
    ~InPlaceRewriter();
    InPlaceRewriter(const InPlaceRewriter&) = delete;
    InPlaceRewriter& operator=(const InPlaceRewriter&) = delete;

    // The reader has ended one more read.
    void read_done();
    // The number of texts written whole so far.
    size_t rewrites();

private:
    void run();

    std::filesystem::path file_;
    std::vector<std::string> texts_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    size_t reads_ = 0;
    size_t rewrites_ = 0;
    std::thread thread_;
};

}  // namespace tavrin::test
