#include "app/web/card_maker.h"

#include <exception>

namespace gc::web {

CardMaker::CardMaker(int workers, int queueCapacity, std::size_t cacheBytes)
    : cache_(cacheBytes), pool_(workers, queueCapacity) {}

Made CardMaker::get(const std::string& key, std::function<std::string()> work) {
    std::shared_future<Made> waiting;
    {
        std::lock_guard lock(mutex_);
        if (Bytes hit = cache_.get(key)) {
            ++counts_.fromCache;
            return {Made::Kind::Ready, std::move(hit), {}};
        }
        if (const auto it = pending_.find(key); it != pending_.end()) {
            waiting = it->second;
        } else {
            auto promise = std::make_shared<std::promise<Made>>();
            waiting = promise->get_future().share();
            const bool queued = pool_.trySubmit([this, key, promise, work = std::move(work)] {
                Made made;
                try {
                    made = {Made::Kind::Ready, std::make_shared<const std::string>(work()), {}};
                    ++counts_.made;
                } catch (const std::exception& e) {
                    made = {Made::Kind::Failed, nullptr, e.what()};
                }
                std::lock_guard lock(mutex_);
                if (made.kind == Made::Kind::Ready) cache_.put(key, made.bytes);
                pending_.erase(key);
                promise->set_value(std::move(made));
            });
            if (!queued) {
                ++counts_.busy;
                return {Made::Kind::Busy, nullptr, {}};
            }
            pending_.emplace(key, waiting);
        }
    }
    return waiting.get();
}

}  // namespace gc::web
