#pragma once
// A fixed team of painting threads fed from a queue that is bounded by the
// time it would take, not by its length: a job is refused at once when the
// work already queued would keep it waiting longer than the bound, and the
// caller answers "busy" with that wait as Retry-After. Jobs' expected times
// are scaled by how long the recent ones really took against theirs, so a
// machine busy with other work admits fewer. A job also says how
// much memory it takes; jobs start only while what the running ones take
// stays within the memory budget, so the peak does not grow with the
// number of painting threads.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gc::web {

// What a job is expected to take.
struct JobCost {
    std::chrono::milliseconds time{100};  // of one core
    std::size_t bytes = 8u << 20;         // memory at its peak
};

class PaintPool {
public:
    PaintPool(int workers, std::chrono::milliseconds waitBound, std::size_t memoryBudget);
    ~PaintPool();
    PaintPool(const PaintPool&) = delete;
    PaintPool& operator=(const PaintPool&) = delete;

    // Queued unless the pool is stopping or the expected wait is past the
    // bound (then false, and *wait is that wait).
    bool trySubmit(std::function<void()> job, JobCost cost, std::chrono::milliseconds* wait = nullptr);
    // Lets the queued and running jobs finish, then joins the threads.
    void stop();

    int workers() const { return static_cast<int>(threads_.size()); }
    // The expected wait of a job submitted now.
    std::chrono::milliseconds expectedWait() const;
    std::chrono::milliseconds waitBound() const { return waitBound_; }

private:
    struct Job {
        std::function<void()> fn;
        JobCost cost;
        double share;  // its time divided by how many such jobs run at once
    };
    void loop();
    double shareOf(const JobCost& cost) const;

    const int workerCount_;
    const std::chrono::milliseconds waitBound_;
    const std::size_t memoryBudget_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> queue_;
    double pendingMs_ = 0;          // the shares of the queued and running jobs
    double slowness_ = 1;           // recent jobs' wall time over their expected time
    std::size_t runningBytes_ = 0;  // what the running jobs take
    int running_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace gc::web
