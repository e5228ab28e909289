/*
 * Runs a fixed set of threads that take connection jobs from one shared deque guarded by a mutex
 * and condition variable. Each thread applies the connection limits to itself once. Before each
 * job it records whether that job was shed and resets the guard's per-connection state. A job that
 * arrives while maxWaiting_ or more are already waiting jumps to the front, flagged as shed. For
 * example, with a limit of 4 and four waiting, the fifth is served next.
 */
#include "app/web/connection_pool.h"

namespace gc::web {

namespace {
// Per thread, set before each job runs, so shedding() describes the connection this thread serves
// now.
thread_local bool shedThis = false;
}

ConnectionPool::ConnectionPool(int threads, int maxWaiting, const ConnectionLimits& limits)
    : maxWaiting_(static_cast<std::size_t>(maxWaiting)), limits_(limits) {
    for (int k = 0; k < threads; ++k) threads_.emplace_back([this] { loop(); });
}

ConnectionPool::~ConnectionPool() { shutdown(); }

void ConnectionPool::enqueue(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        // A connection that would wait behind too many others is served
        // first, and told to come back later.
        if (jobs_.size() >= maxWaiting_)
            jobs_.push_front({std::move(fn), true});
        else
            jobs_.push_back({std::move(fn), false});
    }
    ready_.notify_one();
}

void ConnectionPool::shutdown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
    threads_.clear();
}

bool ConnectionPool::shedding() { return shedThis; }

void ConnectionPool::loop() {
    guard::serveConnectionsOnThisThread(limits_);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            // Woken with nothing queued can only mean stopping: jobs still queued at shutdown are
            // run first, and threads return only once the deque is empty.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Both must come before fn: the guard must not carry a cut or byte count over from the
        // previous connection.
        shedThis = job.shed;
        guard::beginConnection();
        job.fn();
    }
}

}  // namespace gc::web
