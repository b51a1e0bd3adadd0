#include "common/stop_wake.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// How the system sees a thread of this process: 'S' while it waits.
char thread_state(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t name_end = line.rfind(')');
    return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

// Waits until the thread whose id lands in `tid` waits.
bool waits(const std::atomic<pid_t>& tid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (tid.load() == 0 || thread_state(tid.load()) != 'S') {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A stop whose write to the descriptor is held up (the descriptor's count is
// at its top) while the wake goes on another thread: the descriptor stays
// open until the stop is done, so the system cannot hand its number to a
// file that the stop's write would then reach.
TEST(StopWake, AStopUnderWayAsItGoesNeverWritesIntoADescriptorHandedOutAgain) {
    std::stop_source stop;
    auto wake = std::make_unique<StopWake>(stop.get_token());
    const int fd = wake->fd();
    ASSERT_GE(fd, 0);
    const Descriptor same(::dup(fd));
    const uint64_t top = 0xfffffffffffffffe;
    ASSERT_EQ(::write(fd, &top, sizeof top), static_cast<ssize_t>(sizeof top));

    std::atomic<pid_t> stopping_tid = 0;
    std::thread stopping([&] {
        stopping_tid = static_cast<pid_t>(::syscall(SYS_gettid));
        stop.request_stop();
    });
    ASSERT_TRUE(waits(stopping_tid)) << "the stop's write never began";
    std::atomic<pid_t> going_tid = 0;
    std::thread going([&] {
        going_tid = static_cast<pid_t>(::syscall(SYS_gettid));
        wake.reset();
    });
    ASSERT_TRUE(waits(going_tid)) << "the wake never waited for the stop";
    EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "closed while its stop was under way";

    uint64_t count = 0;
    EXPECT_EQ(::read(same.get(), &count, sizeof count), static_cast<ssize_t>(sizeof count));  // the write goes on
    stopping.join();
    going.join();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "closed once the stop was done";
}

}  // namespace
}  // namespace tavrin
