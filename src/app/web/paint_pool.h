#pragma once
// A fixed team of painting threads fed from a bounded queue. A job that finds
// the queue full is refused at once rather than kept: the caller answers
// "busy" and no memory grows with the number of waiting requests.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gc::web {

class PaintPool {
public:
    PaintPool(int workers, int queueCapacity);
    ~PaintPool();
    PaintPool(const PaintPool&) = delete;
    PaintPool& operator=(const PaintPool&) = delete;

    // False when the queue is full or the pool is stopping.
    bool trySubmit(std::function<void()> job);
    // Lets the queued and running jobs finish, then joins the threads.
    void stop();

    int workers() const { return static_cast<int>(threads_.size()); }

private:
    void loop();

    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace gc::web
