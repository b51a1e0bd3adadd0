// The job runner: each job stops on its own request, and nothing outlives
// the runner. Child processes end or are let go when their job is stopped.
#include "common/job_runner.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "common/process.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Blocks a job until its stop request; counts the jobs that saw it.
struct StopWaiter {
    std::mutex mutex;
    std::condition_variable_any changed;
    int stopped = 0;

    void wait(std::stop_token stop) {
        std::unique_lock lock(mutex);
        changed.wait(lock, stop, [] { return false; });
        ++stopped;
    }
};

TEST(JobRunner, StopsOneJobAloneAndTheRestWhenItGoes) {
    StopWaiter waiter;
    std::atomic<int> ended{0};
    std::stop_source first;
    {
        JobRunner runner;
        first = runner.start([&](std::stop_token stop) {
            waiter.wait(stop);
            ++ended;
        });
        runner.start([&](std::stop_token stop) {
            waiter.wait(stop);
            ++ended;
        });
        first.request_stop();
        runner.start([&](std::stop_token) { ++ended; });
        // Only the first and the short job end; the second waits for its stop.
        while (runner.running() > 1) {
            std::this_thread::yield();
        }
        EXPECT_EQ(ended.load(), 2);
    }
    // Going, the runner stopped the second job and waited for it.
    EXPECT_EQ(ended.load(), 3);
    EXPECT_EQ(waiter.stopped, 2);
}

TEST(JobRunner, WaitAllWaitsForJobsThatJobsStarted) {
    JobRunner runner;
    std::atomic<int> ended{0};
    runner.start([&](std::stop_token) {
        runner.start([&](std::stop_token) { ++ended; });
        ++ended;
    });
    runner.wait_all();
    EXPECT_EQ(ended.load(), 2);
    EXPECT_EQ(runner.running(), 0u);
}

TEST(RunProcessStop, AToolIsKilledAndTheEmulatorIsLetGo) {
    test::TempDir dir;
    const fs::path pid_file = dir / "pid";
    // Writes its pid, then waits until it is killed: opening a FIFO that
    // nobody writes to never returns.
    const fs::path never_written = dir / "never_written";
    ASSERT_EQ(::mkfifo(never_written.c_str(), 0600), 0);
    test::write_script(dir / "long",
                       "echo $$ > '" + pid_file.string() + "'\nexec cat '" + never_written.string() + "'\n");
    for (const ProcessIo io : {ProcessIo::Capture, ProcessIo::Inherit}) {
        fs::remove(pid_file);
        std::stop_source stop;
        ProcessResult result;
        JobRunner runner;
        runner.start([&](std::stop_token) { result = run_process({(dir / "long").string()}, io, stop.get_token()); });
        while (test::read_file(pid_file).empty()) {
            std::this_thread::yield();
        }
        const pid_t pid = std::stoi(test::read_file(pid_file));
        stop.request_stop();
        runner.wait_all();
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.exited_normally);
        // A tool is gone (or a zombie about to be reaped); the emulator
        // still runs until it is killed here.
        if (io == ProcessIo::Inherit) {
            EXPECT_EQ(::kill(pid, 0), 0);
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
}

}  // namespace
}  // namespace tavrin
