#include "common/job_runner.h"

namespace tavrin {

JobRunner::~JobRunner() {
    request_stop_all();
    wait_all();
}

std::stop_source JobRunner::start(Work work, std::stop_source stop) {
    std::unique_lock lock(mutex_);
    reap(lock);
    Job& job = jobs_.emplace_back();
    job.stop = stop;
    // The thread marks its own end under the lock; its Job stays in the list
    // (std::list never moves it) until a later reap joins it.
    job.thread = std::thread([this, &job, work = std::move(work), token = stop.get_token()] {
        work(token);
        std::lock_guard done_lock(mutex_);
        job.done = true;
    });
    return stop;
}

void JobRunner::request_stop_all() {
    std::lock_guard lock(mutex_);
    for (Job& job : jobs_) {
        job.stop.request_stop();
    }
}

void JobRunner::wait_all() {
    std::unique_lock lock(mutex_);
    // Jobs may start jobs while they end; each round takes what is there.
    while (!jobs_.empty()) {
        std::list<Job> taken;
        taken.splice(taken.end(), jobs_);
        lock.unlock();
        for (Job& job : taken) {
            job.thread.join();
        }
        lock.lock();
    }
}

size_t JobRunner::running() const {
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const Job& job : jobs_) {
        count += job.done ? 0 : 1;
    }
    return count;
}

void JobRunner::reap(std::unique_lock<std::mutex>& lock) {
    std::list<Job> ended;
    for (auto it = jobs_.begin(); it != jobs_.end();) {
        const auto next = std::next(it);
        if (it->done) {
            ended.splice(ended.end(), jobs_, it);
        }
        it = next;
    }
    lock.unlock();
    for (Job& job : ended) {
        job.thread.join();
    }
    lock.lock();
}

}  // namespace tavrin
