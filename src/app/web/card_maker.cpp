/*
 * Serves a card's bytes from the cache, by joining a job already painting the same key, or by
 * queuing a new job on the pool. When the pool refuses, it answers busy with a time to come back.
 * pending_ holds each key's waiters under mutex_.
 */
#include "app/web/card_maker.h"

#include <exception>
#include <future>

namespace gc::web {

CardMaker::CardMaker(int workers, std::chrono::milliseconds waitBound, std::size_t memoryBudget, std::size_t cacheBytes)
    : cache_(cacheBytes), pool_(workers, waitBound, memoryBudget) {}

void CardMaker::get(const std::string& key, JobCost cost, std::function<std::string()> work, Done done) {
    Made answer;
    {
        std::lock_guard lock(mutex_);
        if (Bytes hit = cache_.get(key)) {
            ++counts_.fromCache;
            answer = {Made::Kind::Ready, std::move(hit), {}, {}, true};
        } else if (const auto it = pending_.find(key); it != pending_.end()) {
            it->second.push_back(std::move(done));
            return;
        } else {
            std::chrono::milliseconds wait{0};
            const bool queued = pool_.trySubmit(
                [this, key, work = std::move(work)] {
                    Made made;
                    try {
                        made = {Made::Kind::Ready, std::make_shared<const std::string>(work()), {}, {}, false};
                        ++counts_.made;
                    } catch (const std::exception& e) {
                        made = {Made::Kind::Failed, nullptr, e.what(), {}, false};
                    }
                    std::vector<Done> waiting;
                    {
                        // Caching and taking the waiters happen in one lock, so a later request
                        // finds the bytes or starts anew; a failure is not cached.
                        std::lock_guard lock(mutex_);
                        if (made.kind == Made::Kind::Ready) cache_.put(key, made.bytes);
                        waiting = std::move(pending_[key]);
                        pending_.erase(key);
                    }
                    // Called outside the lock, so a callback may call get again.
                    for (const Done& d : waiting) d(made);
                },
                cost, &wait);
            if (queued) {
                // Listed before mutex_ is released, and the job takes mutex_ before reading
                // pending_, so its first waiter is never missed.
                pending_[key].push_back(std::move(done));
                return;
            }
            ++counts_.busy;
            // Come back when about half of what is queued now has been painted.
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait / 2).count();
            // A 9 s wait gives 4 s; anything under 2 s gives 1 s.
            answer = {Made::Kind::Busy, nullptr, {}, std::chrono::seconds(std::max<long>(1, seconds))};
        }
    }
    done(answer);
}

Made CardMaker::getNow(const std::string& key, JobCost cost, std::function<std::string()> work) {
    auto promise = std::make_shared<std::promise<Made>>();
    auto future = promise->get_future();
    get(key, cost, std::move(work), [promise](const Made& m) { promise->set_value(m); });
    // Blocks until the answer arrives, at once from the cache or later from the job.
    return future.get();
}

}  // namespace gc::web
