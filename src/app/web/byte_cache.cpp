/*
 * A least-recently-used cache: a list in use order, a map from each key to its list node, and one
 * mutex over both. size_ holds the summed cost of what is kept. get moves a hit to the front, and
 * put drops entries from the back until a new one fits.
 */
#include "app/web/byte_cache.h"

namespace gc::web {

namespace {

// What an entry costs besides its bytes: the key twice and the bookkeeping.
std::size_t cost(const std::string& key, const std::string& bytes) { return bytes.size() + 2 * key.size() + 128; }

}  // namespace

Bytes ByteCache::get(const std::string& key) {
    std::lock_guard lock(mutex_);
    const auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return it->second->bytes;
}

void ByteCache::put(const std::string& key, Bytes bytes) {
    if (!bytes) return;
    const std::size_t c = cost(key, *bytes);
    // Tested before locking: such an entry could never fit, even in an empty cache.
    if (c > capacity_) return;
    std::lock_guard lock(mutex_);
    if (const auto it = index_.find(key); it != index_.end()) {
        size_ -= cost(key, *it->second->bytes);
        order_.erase(it->second);
        index_.erase(it);
    }
    while (size_ + c > capacity_ && !order_.empty()) {
        const Entry& last = order_.back();
        size_ -= cost(last.key, *last.bytes);
        index_.erase(last.key);
        order_.pop_back();
    }
    order_.push_front(Entry{key, std::move(bytes)});
    index_[key] = order_.begin();
    size_ += c;
}

std::size_t ByteCache::size() const {
    std::lock_guard lock(mutex_);
    return size_;
}

}  // namespace gc::web
