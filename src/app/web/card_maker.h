#pragma once
// Makes answers on the painting pool at most once at a time per key and keeps
// them in the byte cache: a repeat is answered from memory, and requests for
// a card that is being painted wait for that painting instead of starting
// their own. Nobody blocks: the answer is handed to a callback, on the
// painting thread that made it or at once.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "app/web/byte_cache.h"
#include "app/web/paint_pool.h"

namespace gc::web {

struct Made {
    enum class Kind { Ready, Busy, Failed };
    Kind kind = Kind::Failed;
    Bytes bytes;
    std::string problem;                 // for Failed
    std::chrono::seconds retryAfter{1};  // for Busy: when the queue should have room
    bool cached = false;                 // for Ready: found in the cache, not made for this request
};

struct MakerCounts {
    std::atomic<long> made{0};       // answers made by the pool
    std::atomic<long> fromCache{0};  // answers found in the cache
    std::atomic<long> busy{0};       // refused because the queue was full
};

class CardMaker {
public:
    using Done = std::function<void(const Made&)>;

    CardMaker(int workers, std::chrono::milliseconds waitBound, std::size_t memoryBudget, std::size_t cacheBytes);

    // The answer for key, made by work on the pool unless it is cached or
    // already being made; Busy when the work queued would keep it waiting
    // past the bound.
    void get(const std::string& key, JobCost cost, std::function<std::string()> work, Done done);
    // The same, waiting for it (for tests and tools).
    Made getNow(const std::string& key, JobCost cost, std::function<std::string()> work);

    // Finishes what is queued and running; later calls answer Busy.
    void stop() { pool_.stop(); }

    const MakerCounts& counts() const { return counts_; }
    int workers() const { return pool_.workers(); }
    std::size_t cachedBytes() const { return cache_.size(); }
    // What a painting asked for now would wait, and past what it is refused.
    std::chrono::milliseconds expectedWait() const { return pool_.expectedWait(); }
    std::chrono::milliseconds waitBound() const { return pool_.waitBound(); }

private:
    ByteCache cache_;
    std::mutex mutex_;
    std::map<std::string, std::vector<Done>> pending_;  // who waits for each key being made
    MakerCounts counts_;
    PaintPool pool_;  // last: its threads stop before the rest goes
};

}  // namespace gc::web
