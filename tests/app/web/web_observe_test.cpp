// What the service tells its operator: the access log, /metrics (checked by
// Prometheus's own promtool) and /readyz against /healthz.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <future>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/web/access_log.h"
#include "web_fixture.h"

namespace gc::web {
namespace {

using test::RunningServer;

// The samples of a metrics text by their name and labels as written.
std::map<std::string, double> samples(const std::string& text) {
    // Collects each sample line of the exposition text into a map keyed by the name and labels
    // exactly as written, so a test can look up one labelled series with a plain string.
    std::map<std::string, double> out;
    // The whole line must match: a name of lowercase letters and underscores, optional braced
    // labels, one space, then a value with no spaces; anything else is dropped.
    const std::regex line(R"(([a-z_]+(?:\{[^}]*\})?) (\S+))");
    std::smatch m;
    for (auto it = text.begin(); it != text.end();) {
        const auto end = std::find(it, text.end(), '\n');
        const std::string one(it, end);
        // Blank lines and lines starting with '#' (HELP and TYPE) are skipped; if a key repeats,
        // the later value wins.
        if (!one.empty() && one[0] != '#' && std::regex_match(one, m, line)) out[m[1]] = std::stod(m[2]);
        // The iterator steps past the newline only when one was found, so a last line with no
        // newline ends the loop at end() rather than past it.
        it = end == text.end() ? end : end + 1;
    }
    return out;
}

TEST(WebObserve, TheLogLeavesOutGreetingsAndEscapesWhatItQuotes) {
    const std::pair<std::string, std::string> targets[] = {
        {"/card.png?name=ana&greeting=happy+new+year", "/card.png?name=ana&greeting=-"},
        {"/?greeting=x&name=ana&greeting=y", "/?greeting=-&name=ana&greeting=-"},
        {"/?gre%65ting=hidden&name=ana", "/?gre%65ting=-&name=ana"},  // the service reads it as a greeting too
        {"/?greeting", "/?greeting"},
        {"/?greetings=kept", "/?greetings=kept"},
        {"/healthz", "/healthz"},
    };
    // Every greeting value is replaced with "-", even when the key is percent-encoded. A bare key
    // with no value, or a longer key such as greetings, is left unchanged.
    for (const auto& [target, logged] : targets) EXPECT_EQ(withoutGreeting(target), logged) << target;
    const std::pair<std::string, std::string> strings[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("\n\x1b\x7f\xc3\xa9", 5), "\"\\u000a\\u001b\\u007f\\u00c3\\u00a9\""},
    };
    for (const auto& [text, json] : strings) EXPECT_EQ(jsonString(text), json);
}

TEST(WebObserve, EachAnswerIsLoggedOnceWithItsCacheHit) {
    std::mutex mutex;
    std::vector<std::string> lines;
    ServerConfig config = RunningServer::quick();
    // Server threads call the log callback, so the vector is only touched under the mutex the test
    // also reads it with.
    config.log = [&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    };
    RunningServer running(config);
    auto client = running.client();
    // The same card is asked for twice: the first answer is painted and the second comes from the
    // cache, as the cache_hit fields below expect.
    for (int k = 0; k < 2; ++k) ASSERT_TRUE(client->Get("/card.bmp?name=logged&greeting=secret"));
    ASSERT_TRUE(client->Head("/nowhere"));
    // A request that cannot be read is answered, and logged, too.
    test::RawConnection raw(running.port());
    // An unknown HTTP version cannot be parsed. It should still be logged, with status 505 and
    // null method and path.
    ASSERT_TRUE(raw.send("GET / HTTP/7.0\r\n\r\n"));
    raw.readUntilClosed(std::chrono::seconds(5));
    // Each line is written once its answer has gone, which the client may see first.
    for (int k = 0; k < 100; ++k) {
        {
            std::lock_guard lock(mutex);
            // Four lines are expected: two GETs, the HEAD and the bad request. The loop polls up
            // to 100 times, 20 ms apart, about 2 s in all.
            if (lines.size() >= 4) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard lock(mutex);
    ASSERT_EQ(lines.size(), 4u);
    const char* expected[] = {
        R"(\{"time":"[^"]+","method":"GET","path":"/card\.bmp\?name=logged&greeting=-","route":"/card\.bmp","status":200,"bytes":\d+,"duration_seconds":[0-9.]+,"cache_hit":false\})",
        R"(\{"time":"[^"]+","method":"GET","path":"/card\.bmp\?name=logged&greeting=-","route":"/card\.bmp","status":200,"bytes":\d+,"duration_seconds":[0-9.]+,"cache_hit":true\})",
        R"(\{"time":"[^"]+","method":"HEAD","path":"/nowhere","route":"other","status":404,"bytes":0,"duration_seconds":[0-9.]+,"cache_hit":false\})",
        R"(\{"time":"[^"]+","method":null,"path":null,"route":"other","status":505,"bytes":\d+,"duration_seconds":[0-9.]+,"cache_hit":false\})",
    };
    // The last two came on connections of their own, so either may be
    // logged first.
    if (std::regex_match(lines[2], std::regex(expected[3]))) std::swap(lines[2], lines[3]);
    // Each line must match its pattern whole; the bytes and duration fields are checked only for
    // form.
    for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(std::regex_match(lines[k], std::regex(expected[k]))) << lines[k];
}

TEST(WebObserve, MetricsCountRoutesPaintingsAndTheCacheInPrometheusText) {
    RunningServer running;
    auto client = running.client();
    // The two identical card requests give one painting and one cache hit. x1 is answered 400, and
    // the unknown path is counted under the route "other".
    for (const char* path : {"/card.png?name=counted", "/card.png?name=counted", "/info.json?name=counted",
                             "/no/such/%22place%22", "/card.png?name=x1", "/healthz"})
        ASSERT_TRUE(client->Get(path)) << path;
    // An answer is counted once it has gone, which the client may see first:
    // the figures are asked for until the last request shows (at most 2 s).
    auto res = client->Get("/metrics");
    // /healthz is the last request sent, so once its label appears every earlier answer has been
    // counted. A failed fetch also ends the loop, leaving the check to ASSERT_TRUE.
    for (int k = 0; k < 100 && res && res->body.find(R"(route="/healthz")") == std::string::npos; ++k) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        res = client->Get("/metrics");
    }
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const auto m = samples(res->body);
    const std::pair<std::string, double> expected[] = {
        {R"(greetcard_web_requests_total{route="/card.png",status="200"})", 2},
        {R"(greetcard_web_requests_total{route="/card.png",status="400"})", 1},  // x1: not a name
        {R"(greetcard_web_requests_total{route="/info.json",status="200"})", 1},
        {R"(greetcard_web_requests_total{route="other",status="404"})", 1},  // never the path itself
        {R"(greetcard_web_requests_total{route="/healthz",status="200"})", 1},
        {R"(greetcard_web_cards_painted_total{format="png"})", 1},
        {R"(greetcard_web_cards_painted_total{format="json"})", 1},
        {R"(greetcard_web_painting_seconds_count{format="png"})", 1},
        {R"(greetcard_web_painting_seconds_bucket{format="png",le="+Inf"})", 1},
        {R"(greetcard_web_queue_wait_seconds_count)", 2},
        {R"(greetcard_web_cache_hits_total)", 1},
        {R"(greetcard_web_busy_total)", 0},
    };
    for (const auto& [name, value] : expected) {
        ASSERT_TRUE(m.count(name)) << name << " missing from\n" << res->body;
        EXPECT_EQ(m.at(name), value) << name;
    }
    EXPECT_GT(m.at("greetcard_web_cache_bytes"), 100000);
    EXPECT_GT(m.at(R"(greetcard_web_painting_seconds_sum{format="png"})"), 0);
    // The word from the unknown path never appears in the output, so raw request paths cannot
    // become label values.
    EXPECT_EQ(res->body.find("place"), std::string::npos);

    const QString promtool = QStandardPaths::findExecutable("promtool");
    // Without promtool, the test is skipped only after all the figures above have passed.
    if (promtool.isEmpty()) GTEST_SKIP() << "promtool (Debian package prometheus) is not installed";
    QProcess check;
    check.start(promtool, {"check", "metrics"});
    ASSERT_TRUE(check.waitForStarted(10000));
    check.write(QByteArray::fromStdString(res->body));
    // Closing promtool's stdin marks the end of input, so promtool can finish checking.
    check.closeWriteChannel();
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString()
                                   << check.readAllStandardOutput().toStdString();
}

TEST(WebObserve, ReadyzIs503WhilePaintingIsPastItsBoundAndHealthzStaysOk) {
    ServerConfig config = RunningServer::quick();
    // With one job and a 100 ms bound, a single long painting keeps the queue wait past the bound.
    config.jobs = 1;
    config.waitBound = std::chrono::milliseconds(100);
    RunningServer running(config);
    auto client = running.client();
    const auto status = [&](const char* path) {
        const auto res = client->Get(path);
        return res ? res->status : -1;
    };
    EXPECT_EQ(status("/readyz"), 200);
    // An animation is expected to take 1.3 s: alone it is admitted, and puts
    // the queue past the bound until it is done.
    auto animation = std::async(std::launch::async, [&running] {
        const auto res = running.client()->Get("/card.webp?name=keeps+it+busy");
        return res ? res->status : -1;
    });
    int busy = -1;
    // /readyz is polled every 10 ms for up to about 1 s, until the queue is reported past its
    // bound.
    for (int k = 0; k < 100 && busy != 503; ++k) {
        busy = status("/readyz");
        if (busy != 503) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(busy, 503);
    EXPECT_EQ(status("/healthz"), 200);
    // get() waits for the animation to finish; once it has, readiness should report 200 again.
    EXPECT_EQ(animation.get(), 200);
    EXPECT_EQ(status("/readyz"), 200);
}

}  // namespace
}  // namespace gc::web
