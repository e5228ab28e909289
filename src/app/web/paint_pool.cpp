/*
 * Keeps all pool state under one mutex. pendingMs_ is the sum of the queued and running jobs'
 * shares: trySubmit adds to it, and each worker subtracts its job's share when the job ends.
 * Workers also update slowness_, an average of real time over estimated time, which scales every
 * expected wait. stop() lets the workers empty the queue before they return.
 */
#include "app/web/paint_pool.h"

#include <algorithm>

namespace gc::web {

PaintPool::PaintPool(int workers, std::chrono::milliseconds waitBound, std::size_t memoryBudget)
    : workerCount_(workers), waitBound_(waitBound), memoryBudget_(memoryBudget) {
    for (int k = 0; k < workers; ++k) threads_.emplace_back([this] { loop(); });
}

PaintPool::~PaintPool() { stop(); }

// For example, 100 ms and 8 MiB with a 32 MiB budget and 8 workers: byMemory is 4, atOnce is 4,
// and the share is 25 ms. A job larger than the budget still counts as one at a time.
double PaintPool::shareOf(const JobCost& cost) const {
    // As many such jobs run at once as there are threads and the budget allows.
    const std::size_t byMemory = std::max<std::size_t>(1, memoryBudget_ / std::max<std::size_t>(1, cost.bytes));
    const auto atOnce = static_cast<double>(std::min<std::size_t>(static_cast<std::size_t>(workerCount_), byMemory));
    return static_cast<double>(cost.time.count()) / atOnce;
}

std::chrono::milliseconds PaintPool::expectedWait() const {
    std::lock_guard lock(mutex_);
    return std::chrono::milliseconds(static_cast<long>(pendingMs_ * slowness_));
}

bool PaintPool::trySubmit(std::function<void()> job, JobCost cost, std::chrono::milliseconds* wait) {
    {
        std::lock_guard lock(mutex_);
        const auto expected = std::chrono::milliseconds(static_cast<long>(pendingMs_ * slowness_));
        if (wait) *wait = expected;
        // An idle pool takes any job, even one longer than the bound.
        if (stopping_ || (pendingMs_ > 0 && expected > waitBound_)) return false;
        const double share = shareOf(cost);
        pendingMs_ += share;
        queue_.push_back({std::move(job), cost, share});
    }
    ready_.notify_one();
    return true;
}

void PaintPool::stop() {
    {
        std::lock_guard lock(mutex_);
        // A second call, including the destructor's after an explicit stop(), returns at once.
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void PaintPool::loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            // First come, first served; the first waits until its memory fits
            // beside the running jobs' (alone it always fits).
            ready_.wait(lock, [&] {
                return (stopping_ && queue_.empty()) ||
                       (!queue_.empty() &&
                        (running_ == 0 || runningBytes_ + queue_.front().cost.bytes <= memoryBudget_));
            });
            // Reached with an empty queue only when stopping, since otherwise the predicate holds
            // only while a job is waiting.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            runningBytes_ += job.cost.bytes;
            ++running_;
        }
        const auto start = std::chrono::steady_clock::now();
        job.fn();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        {
            std::lock_guard lock(mutex_);
            // Short jobs' times are mostly what their estimate leaves out.
            if (job.cost.time >= std::chrono::milliseconds(50)) {
                const double ratio = std::clamp(took.count() / static_cast<double>(job.cost.time.count()), 0.25, 20.0);
                // An average in which recent jobs weigh most: slowness 1 and a 100 ms estimate
                // that took 300 ms give ratio 3 and slowness 0.8 + 0.6 = 1.4.
                slowness_ = 0.8 * slowness_ + 0.2 * ratio;
            }
            runningBytes_ -= job.cost.bytes;
            --running_;
            // Clamped so that floating-point drift cannot leave a negative backlog.
            pendingMs_ = std::max(0.0, pendingMs_ - job.share);
        }
        // All threads are woken, because the freed memory may let the front job start and a
        // stopping worker may now see an empty queue.
        ready_.notify_all();
    }
}

}  // namespace gc::web
