// What a request asks for, before any work: the checks of the parameters,
// the entity tags and the byte cache.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/web/byte_cache.h"
#include "app/web/paint_pool.h"
#include "app/web/query.h"
#include "output/caption_width.h"

namespace gc::web {
namespace {

TEST(WebQuery, ParametersAreCheckedPerRoute) {
    struct Case {
        Product product;
        QueryParams params;
        std::string refusal;  // empty when accepted
    };
    const Case cases[] = {
        {Product::Page, {}, ""},
        {Product::Page, {{"name", ""}}, ""},
        {Product::Png, {{"name", ""}}, ""},
        {Product::Png, {{"name", "  "}}, ""},
        {Product::Png, {{"name", std::string(100, 'z')}, {"scale", "4"}}, ""},
        {Product::Png, {}, "missing parameter 'name'"},
        {Product::Info, {{"scale", "1"}}, "unknown parameter 'scale' for /info.json"},
        {Product::Png, {{"name", "a"}, {"scale", "1"}, {"scale", "2"}}, "parameter 'scale' is given more than once"},
        {Product::Png,
         {{"name", "a"}, {"scale", "+2"}},
         "parameter 'scale' needs a whole number from 1 to 4, got '+2'"},
        {Product::Png,
         {{"name", "a"}, {"scale", " 2"}},
         "parameter 'scale' needs a whole number from 1 to 4, got ' 2'"},
        {Product::Png,
         {{"name", "a"}, {"scale", "99999999999999"}},
         "parameter 'scale' needs a whole number from 1 to 4, got '99999999999999'"},
        {Product::Png, {{"name", "a"}, {"", "x"}}, "unknown parameter '' for /card.png"},
        {Product::Png, {{"name", "a"}, {"\x1b[2J", "x"}}, "unknown parameter '<U+001B>[2J' for /card.png"},
        {Product::Png,
         {{"name", "a\tb"}},
         "bad name: the name has U+0009 at position 2; only lowercase letters a-z and spaces are allowed"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseQuery(c.product, c.params);
        const Refusal* refusal = std::get_if<Refusal>(&parsed);
        EXPECT_EQ(refusal ? refusal->message : "", c.refusal) << productInfo(c.product).path;
    }
    // A greeting wider than the card is refused with the sentence the
    // command-line tool gives.
    const std::string wide(100, 'w');
    const auto tooWide = parseQuery(Product::Png, {{"name", "a"}, {"greeting", wide}});
    ASSERT_TRUE(std::holds_alternative<Refusal>(tooWide));
    EXPECT_EQ(std::get<Refusal>(tooWide).message, "bad greeting: " + *greetingFitProblem(wide));
    const auto bad = parseQuery(Product::Page, {{"name", "Ana"}});
    ASSERT_TRUE(std::holds_alternative<Refusal>(bad));
    EXPECT_TRUE(std::get<Refusal>(bad).badName);
}

TEST(WebQuery, IfNoneMatchHeaders) {
    const std::string tag = "\"png-1-s1-n-ana\"";
    struct Case {
        std::string header;
        bool hits;
    };
    const Case cases[] = {
        {tag, true},
        {"W/" + tag, true},
        {"\"a\", " + tag, true},
        {"\"a\",\t" + tag + " ,\"b\"", true},
        {"*", true},
        {"", false},
        {"\"png-1-s1-n-ana", false},
        {"\"png-1-s1-n-an\"", false},
        {"\"png-1-s1-n-ana\"x", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ifNoneMatchHits(c.header, tag), c.hits) << c.header;
}

TEST(ByteCache, KeepsWithinItsBytesDroppingTheLeastRecentlyUsed) {
    ByteCache cache(3000);
    const auto bytes = [](std::size_t n) { return std::make_shared<const std::string>(n, 'x'); };
    cache.put("a", bytes(800));
    cache.put("b", bytes(800));
    cache.put("c", bytes(800));
    EXPECT_TRUE(cache.get("a"));  // a is now the most recent
    cache.put("d", bytes(800));   // so b goes
    EXPECT_TRUE(cache.get("a"));
    EXPECT_FALSE(cache.get("b"));
    EXPECT_TRUE(cache.get("c"));
    EXPECT_TRUE(cache.get("d"));
    EXPECT_LE(cache.size(), 3000u);
    cache.put("huge", bytes(5000));  // larger than the whole cache: not kept, nothing dropped
    EXPECT_FALSE(cache.get("huge"));
    EXPECT_TRUE(cache.get("a"));
    cache.put("a", bytes(2500));  // replacing an entry counts its new size once
    EXPECT_LE(cache.size(), 3000u);
    EXPECT_EQ(cache.get("a")->size(), 2500u);
}

TEST(WebQuery, AValueIsEverythingAfterTheFirstEquals) {
    const std::pair<std::string, QueryParams> cases[] = {
        {"name=ana=bob", {{"name", "ana=bob"}}},
        {"name=ana+novak&greeting=E=mc2", {{"name", "ana novak"}, {"greeting", "E=mc2"}}},
        {"greeting=E%3Dmc2%21", {{"greeting", "E=mc2!"}}},
        {"name", {{"name", ""}}},
        {"=x&&name=a", {{"", "x"}, {"name", "a"}}},
        {"name=%zz%4", {{"name", "%zz%4"}}},  // malformed escapes kept as they are
        {"na%6De=%C4%8D", {{"name", "\xC4\x8D"}}},
    };
    for (const auto& [query, params] : cases) EXPECT_EQ(decodeQuery(query), params) << query;
}

TEST(PaintPool, AdmitsByTheExpectedWaitAndPaintsWithinItsMemory) {
    using namespace std::chrono_literals;
    // Two threads, a bound of 1 s, 100 MB for paintings at once.
    PaintPool pool(2, 1000ms, 100u << 20);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> running{0}, most{0};
    const auto job = [&] {
        const int now = ++running;
        for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
        }
        released.wait();
        --running;
    };
    const JobCost big{600ms, 60u << 20};  // only one fits the memory at a time
    std::chrono::milliseconds wait{0};
    EXPECT_TRUE(pool.trySubmit(job, big, &wait));  // an idle pool takes anything
    EXPECT_EQ(wait, 0ms);
    EXPECT_TRUE(pool.trySubmit(job, big, &wait));
    EXPECT_EQ(wait, 600ms);  // one at a time: its whole time
    EXPECT_FALSE(pool.trySubmit(job, big, &wait));
    EXPECT_EQ(wait, 1200ms);
    release.set_value();
    pool.stop();
    EXPECT_EQ(most, 1);  // two threads, but the memory held them to one painting
}

}  // namespace
}  // namespace gc::web
