#pragma once
// The threads that serve connections for the HTTP library: a fixed number,
// each applying the connection limits. Connections beyond what the threads
// and a short line of waiting ones can take are still served, but only to be
// told "busy" at once.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <httplib.h>

#include "app/web/connection_guard.h"

namespace gc::web {

class ConnectionPool final : public httplib::TaskQueue {
public:
    ConnectionPool(int threads, int maxWaiting, const ConnectionLimits& limits);
    ~ConnectionPool() override;

    void enqueue(std::function<void()> fn) override;
    void shutdown() override;

    // Whether the connection the calling thread serves came when too many
    // were waiting.
    static bool shedding();

private:
    struct Job {
        std::function<void()> fn;
        bool shed;
    };
    void loop();

    const std::size_t maxWaiting_;
    const ConnectionLimits limits_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace gc::web
