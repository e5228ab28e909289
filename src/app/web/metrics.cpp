/*
 * Histograms sort durations into fixed ascending bounds, and Metrics keeps request, painting and
 * queue counters indexed by its fixed route, status and format arrays, all as relaxed atomics that
 * any thread may bump. text() renders each family in the Prometheus text format, a HELP and TYPE
 * header before its samples, and adds the figures the caller passes in a snapshot. Unknown inputs
 * never add series: an unlisted route lands in "other", an unlisted status in an extra column, and
 * an unlisted format at index 0.
 */
#include "app/web/metrics.h"

#include <algorithm>
#include <cstdio>

namespace gc::web {

namespace {

std::string number(double value) {
    // Nine significant digits fit in 32 bytes, and %g drops trailing zeros: 0.025 prints as
    // "0.025" and 1 as "1".
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

// Microseconds to seconds: 1500000 prints as "1.5".
std::string seconds(std::chrono::microseconds value) { return number(static_cast<double>(value.count()) / 1e6); }

void header(std::string& out, std::string_view name, std::string_view type, std::string_view help) {
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

void sample(std::string& out, std::string_view name, std::string_view labels, const std::string& value) {
    out.append(name);
    if (!labels.empty()) out.append("{").append(labels).append("}");
    out.append(" ").append(value).append("\n");
}

}  // namespace

Histogram::Histogram(std::initializer_list<double> bounds) {
    // Bounds past the twelfth are dropped; lower_bound in observe needs them ascending.
    for (const double b : bounds)
        if (size_ < maxBounds) bounds_[size_++] = b;
}

void Histogram::observe(std::chrono::microseconds value) {
    const double s = static_cast<double>(value.count()) / 1e6;
    // lower_bound picks the first bound not below s, so a value equal to a bound counts in that
    // bound's bucket. For bounds 0.01, 0.025, 0.05, a value of 0.03 s gives k = 2. A value past
    // every bound gives k = size_, the overflow slot.
    const std::size_t k =
        static_cast<std::size_t>(std::lower_bound(bounds_.begin(), bounds_.begin() + size_, s) - bounds_.begin());
    counts_[k].fetch_add(1, std::memory_order_relaxed);
    // A negative duration is still counted but adds nothing to the sum.
    sumMicros_.fetch_add(static_cast<std::uint64_t>(std::max<long long>(0, value.count())), std::memory_order_relaxed);
}

std::string Histogram::text(std::string_view name, std::string_view labels) const {
    std::string out;
    const std::string bucket = std::string(name) + "_bucket";
    std::uint64_t cumulative = 0;
    // Buckets are printed cumulative: the last pass, k == size_, is the +Inf bucket, whose value
    // is the total count.
    for (std::size_t k = 0; k <= size_; ++k) {
        cumulative += counts_[k].load(std::memory_order_relaxed);
        const std::string le = k < size_ ? number(bounds_[k]) : "+Inf";
        // labels must end with a comma, or le would run into the last label.
        sample(out, bucket, std::string(labels) + "le=\"" + le + "\"", std::to_string(cumulative));
    }
    std::string plain(labels);
    if (!plain.empty()) plain.pop_back();  // the trailing comma
    sample(out, std::string(name) + "_sum", plain, seconds(std::chrono::microseconds(sumMicros_.load())));
    // The count is the +Inf bucket's running total, not a separate counter.
    sample(out, std::string(name) + "_count", plain, std::to_string(cumulative));
    return out;
}

std::size_t Metrics::routeIndex(std::string_view route) {
    // The search stops before the last entry, so a miss returns end() - 1, the index of "other".
    const auto it = std::find(routes.begin(), routes.end() - 1, route);
    return static_cast<std::size_t>(it - routes.begin());  // "other" when not found
}

std::size_t Metrics::formatIndex(std::string_view format) {
    const auto it = std::find(formats.begin(), formats.end(), format);
    // A format not listed is counted as the first, png.
    return it == formats.end() ? 0 : static_cast<std::size_t>(it - formats.begin());
}

void Metrics::request(std::string_view route, unsigned status) {
    // A status not listed gives statuses.size(), the extra column: 302 lands at index 15.
    const auto it = std::find(statuses.begin(), statuses.end(), status);
    requests_[routeIndex(route)][static_cast<std::size_t>(it - statuses.begin())].fetch_add(1,
                                                                                            std::memory_order_relaxed);
}

void Metrics::queued(std::chrono::microseconds wait) { queueWait_.observe(wait); }

void Metrics::painted(std::string_view format, std::chrono::microseconds took) {
    const std::size_t k = formatIndex(format);
    painted_[k].fetch_add(1, std::memory_order_relaxed);
    paintingSeconds_[k].observe(took);
}

std::string Metrics::text(const MetricsSnapshot& s) const {
    std::string out;
    header(out, "greetcard_web_requests_total", "counter", "Requests answered, by route and status.");
    // Pairs never seen are left out; k runs one past statuses to include the "other" column.
    for (std::size_t r = 0; r < routes.size(); ++r)
        for (std::size_t k = 0; k <= statuses.size(); ++k)
            if (const auto n = requests_[r][k].load(std::memory_order_relaxed))
                sample(out, "greetcard_web_requests_total",
                       std::string("route=\"") + routes[r] + "\",status=\"" +
                           (k < statuses.size() ? std::to_string(statuses[k]) : "other") + "\"",
                       std::to_string(n));
    header(out, "greetcard_web_cards_painted_total", "counter",
           "Answers made on the painting pool, by format (json: what a name gives).");
    // Every format is printed, also with a count of zero.
    for (std::size_t f = 0; f < formats.size(); ++f)
        sample(out, "greetcard_web_cards_painted_total", std::string("format=\"") + formats[f] + "\"",
               std::to_string(painted_[f].load(std::memory_order_relaxed)));
    header(out, "greetcard_web_painting_seconds", "histogram", "Time a painting took on its thread, by format.");
    // The trailing comma is what Histogram::text expects before le.
    for (std::size_t f = 0; f < formats.size(); ++f)
        out +=
            paintingSeconds_[f].text("greetcard_web_painting_seconds", std::string("format=\"") + formats[f] + "\",");
    header(out, "greetcard_web_queue_wait_seconds", "histogram", "Time a painting waited in the queue for a thread.");
    out += queueWait_.text("greetcard_web_queue_wait_seconds", "");
    header(out, "greetcard_web_queue_expected_wait_seconds", "gauge",
           "What a painting asked for now would wait, as admission reckons it.");
    // Milliseconds convert to microseconds exactly here: a bound of 2000 ms prints as "2".
    sample(out, "greetcard_web_queue_expected_wait_seconds", "", seconds(s.expectedWait));
    header(out, "greetcard_web_queue_wait_bound_seconds", "gauge",
           "Past this expected wait a card is refused as busy.");
    sample(out, "greetcard_web_queue_wait_bound_seconds", "", seconds(s.waitBound));
    header(out, "greetcard_web_busy_total", "counter", "Cards refused with 503 because the queue was past its bound.");
    sample(out, "greetcard_web_busy_total", "", std::to_string(s.busy));
    header(out, "greetcard_web_cache_hits_total", "counter", "Answers found in the in-process cache.");
    sample(out, "greetcard_web_cache_hits_total", "", std::to_string(s.cacheHits));
    header(out, "greetcard_web_cache_bytes", "gauge", "Bytes of answers held in the in-process cache.");
    sample(out, "greetcard_web_cache_bytes", "", std::to_string(s.cacheBytes));
    return out;
}

}  // namespace gc::web
