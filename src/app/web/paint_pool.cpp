#include "app/web/paint_pool.h"

namespace gc::web {

PaintPool::PaintPool(int workers, int queueCapacity) : capacity_(static_cast<std::size_t>(queueCapacity)) {
    for (int k = 0; k < workers; ++k) threads_.emplace_back([this] { loop(); });
}

PaintPool::~PaintPool() { stop(); }

bool PaintPool::trySubmit(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= capacity_) return false;
        queue_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void PaintPool::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && threads_.empty()) return;
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void PaintPool::loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
    }
}

}  // namespace gc::web
