#pragma once
// The service's counters, given at /metrics in the Prometheus text format.
// Every label comes from a fixed set (routes from the route table, statuses
// the service answers, card formats), so no request can add a series.
#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace gc::web {

// Counts of values at most each bound, their sum and their number.
class Histogram {
public:
    static constexpr std::size_t maxBounds = 12;
    Histogram(std::initializer_list<double> bounds);
    void observe(std::chrono::microseconds value);
    // The histogram's lines for one set of labels ("" or `format="png",`).
    std::string text(std::string_view name, std::string_view labels) const;

private:
    std::array<double, maxBounds> bounds_{};
    std::size_t size_ = 0;
    std::array<std::atomic<std::uint64_t>, maxBounds + 1> counts_{};  // the last past every bound
    std::atomic<std::uint64_t> sumMicros_{0};
};

// What /metrics reports that others count: the card maker's figures.
struct MetricsSnapshot {
    long cacheHits = 0;
    std::size_t cacheBytes = 0;
    long busy = 0;  // cards refused as busy
    std::chrono::milliseconds expectedWait{0};
    std::chrono::milliseconds waitBound{0};
};

class Metrics {
public:
    // The routes requests are counted by: the products' paths, then these.
    static constexpr std::array<const char*, 10> routes = {
        "/", "/card.png", "/card.bmp", "/card.webp", "/info.json", "asset", "/healthz", "/readyz", "/metrics", "other"};
    static constexpr std::array<unsigned, 15> statuses = {200, 206, 304, 400, 404, 405, 408, 413,
                                                          414, 416, 431, 500, 501, 503, 505};
    static constexpr std::array<const char*, 4> formats = {"png", "bmp", "webp", "json"};

    // route: one of `routes` (anything else counts as "other").
    void request(std::string_view route, unsigned status);
    // A painting of a format of `formats` that waited in the queue, then took.
    void queued(std::chrono::microseconds wait);
    void painted(std::string_view format, std::chrono::microseconds took);

    std::string text(const MetricsSnapshot& snapshot) const;

private:
    static std::size_t routeIndex(std::string_view route);
    static std::size_t formatIndex(std::string_view format);

    // [route][status], the last status for any other.
    std::array<std::array<std::atomic<std::uint64_t>, statuses.size() + 1>, routes.size()> requests_{};
    std::array<std::atomic<std::uint64_t>, formats.size()> painted_{};
    std::array<Histogram, formats.size()> paintingSeconds_{Histogram{0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10},
                                                           Histogram{0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10},
                                                           Histogram{0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10},
                                                           Histogram{0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10}};
    Histogram queueWait_{0.001, 0.005, 0.01, 0.05, 0.1, 0.25, 0.5, 1, 2, 5};
};

}  // namespace gc::web
