// greetcard-load: a bounded load generator for greetcard-web on loopback.
//   greetcard-load PORT PATH_PREFIX REQUESTS CONCURRENCY [distinct|same|etag]
// distinct: every request a different name (nothing cached), same: one name
// over and over, etag: one name with its If-None-Match. Prints one line of
// JSON: answers by status, answers a second, latency percentiles. A 503 is
// asked again after its Retry-After; the latency of a request includes that.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Names from a-z only, one for each number.
std::string nameFor(int k) {
    std::string s = "load ";
    do {
        s += static_cast<char>('a' + k % 26);
        k /= 26;
    } while (k > 0);
    return s;
}

std::string encoded(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '+');
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: greetcard-load PORT PATH_PREFIX REQUESTS CONCURRENCY [distinct|same|etag] [FIRST]\n");
        return 2;
    }
    const int port = std::stoi(argv[1]);
    const std::string prefix = argv[2];  // e.g. "/card.png?name="
    const int requests = std::stoi(argv[3]);
    const int concurrency = std::stoi(argv[4]);
    const std::string mode = argc > 5 ? argv[5] : "distinct";
    const int first = argc > 6 ? std::stoi(argv[6]) : 0;  // where distinct names start
    constexpr auto timeLimit = std::chrono::seconds(600);
    constexpr int maxRetries = 30;

    std::string etag;
    if (mode == "etag") {
        httplib::Client c("127.0.0.1", port);
        c.set_url_encode(false);
        auto res = c.Get(prefix + encoded(nameFor(first)));
        if (!res) return 1;
        etag = res->get_header_value("ETag");
    }

    std::atomic<int> next{0};
    std::mutex mutex;
    std::vector<double> latencies;
    std::map<int, long> statuses;
    std::map<int, std::string> examples;  // the first body of each status other than 200 and 304
    long failed = 0;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < concurrency; ++t) {
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_url_encode(false);
            client.set_keep_alive(true);
            client.set_read_timeout(60);
            std::vector<double> mine;
            std::map<int, long> myStatuses;
            long myFailed = 0;
            for (;;) {
                const int k = next++;
                if (k >= requests || Clock::now() - start > timeLimit) break;
                const std::string path = prefix + encoded(nameFor(mode == "distinct" ? first + k : first));
                httplib::Headers headers;
                if (!etag.empty()) headers.emplace("If-None-Match", etag);
                const auto t0 = Clock::now();
                auto res = client.Get(path, headers);
                // "Busy" is a deliberate answer: counted, and the same request
                // asked again after the pause it names, a few times at most.
                for (int retry = 0; res && res->status == 503 && retry < maxRetries; ++retry) {
                    ++myStatuses[503];
                    const std::string after = res->get_header_value("Retry-After");
                    std::this_thread::sleep_for(std::chrono::seconds(after.empty() ? 1 : std::stoi(after)));
                    res = client.Get(path, headers);
                }
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                if (!res) {
                    ++myFailed;
                    continue;
                }
                ++myStatuses[res->status];
                if (res->status != 200 && res->status != 304) {
                    std::lock_guard lock(mutex);
                    examples.emplace(res->status, res->body.substr(0, 80));
                }
                if (res->status == 200 || res->status == 304) mine.push_back(ms);
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
            for (const auto& [s, n] : myStatuses) statuses[s] += n;
            failed += myFailed;
        });
    }
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    const auto pct = [&](double p) {
        if (latencies.empty()) return 0.0;
        return latencies[std::min(latencies.size() - 1, static_cast<std::size_t>(p * static_cast<double>(latencies.size())))];
    };
    std::printf("{\"requests\": %d, \"concurrency\": %d, \"seconds\": %.3f, \"answered_per_second\": %.1f, "
                "\"p50_ms\": %.1f, \"p99_ms\": %.1f, \"failed\": %ld, \"statuses\": {",
                requests, concurrency, seconds, static_cast<double>(latencies.size()) / seconds, pct(0.50), pct(0.99),
                failed);
    bool comma = false;
    for (const auto& [s, n] : statuses) {
        std::printf("%s\"%d\": %ld", comma ? ", " : "", s, n);
        comma = true;
    }
    std::printf("}, \"examples\": {");
    comma = false;
    for (const auto& [s, body] : examples) {
        std::string quoted;
        for (const char c : body)
            if (c != '"' && c != '\\' && c >= 0x20) quoted += c;
        std::printf("%s\"%d\": \"%s\"", comma ? ", " : "", s, quoted.c_str());
        comma = true;
    }
    std::printf("}}\n");
    return 0;
}
