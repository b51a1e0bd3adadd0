#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

namespace tavrin {

// The one owner of the program's worker threads. Each job runs on a thread
// of its own with a stop request of its own; the job checks it between its
// steps and cleans up what it made. Destroying the runner asks every job to
// stop and waits for them all: nothing runs after its owner is gone.
class JobRunner {
public:
    using Work = std::function<void(std::stop_token)>;

    JobRunner() = default;
    JobRunner(const JobRunner&) = delete;
    JobRunner& operator=(const JobRunner&) = delete;
    ~JobRunner();

    // Starts `work` with the stop request `stop` (a fresh one unless given)
    // and gives that request back, so the caller can stop this job alone.
    std::stop_source start(Work work, std::stop_source stop = {});

    // Asks every job that runs to stop; new jobs still start.
    void request_stop_all();
    // Waits until every job started so far has ended.
    void wait_all();
    // Jobs that have not ended yet.
    size_t running() const;

private:
    struct Job {
        std::stop_source stop;
        std::thread thread;
        bool done = false;
    };
    // Joins the threads of jobs that have ended; `lock` holds mutex_.
    void reap(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::list<Job> jobs_;
};

}  // namespace tavrin
