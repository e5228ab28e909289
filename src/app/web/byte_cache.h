#pragma once
// Finished answers kept by key, least recently used first out, within a
// fixed number of bytes. Safe to use from many threads.
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace gc::web {

using Bytes = std::shared_ptr<const std::string>;

class ByteCache {
public:
    explicit ByteCache(std::size_t capacity) : capacity_(capacity) {}

    Bytes get(const std::string& key);
    // An answer larger than the whole cache is not kept.
    void put(const std::string& key, Bytes bytes);
    std::size_t size() const;

private:
    struct Entry {
        std::string key;
        Bytes bytes;
    };
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::list<Entry> order_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    std::size_t size_ = 0;
};

}  // namespace gc::web
