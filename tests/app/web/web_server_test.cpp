// The service over loopback with a real HTTP client: routes, caching,
// errors, and the limits that keep a client from holding it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <future>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/web/page.h"
#include "cli_runner.h"
#include "output/caption_width.h"
#include "seed/name.h"
#include "web_fixture.h"

namespace gc::web {
namespace {

using test::RawConnection;
using test::RunningServer;

// Runs the command-line tool with its last argument moved into a temporary directory, then returns
// the file it wrote. The directory is removed when the function returns. If the tool fails or the
// file cannot be opened, an expectation fails and the bytes come back empty, so the caller's
// comparison fails as well.
std::string cliBytes(const std::vector<std::string>& args) {
    QTemporaryDir dir;
    std::vector<std::string> all = args;
    const auto out = all.back();
    all.back() = dir.filePath(QString::fromStdString(out)).toStdString();
    const auto r = gc::test::runCli(all);
    EXPECT_EQ(r.status, 0) << r.err;
    QFile f(QString::fromStdString(all.back()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll().toStdString();
}

// One server is shared by every test of the suite, so its counters add up across tests. Tests
// therefore compare made() before and after their requests rather than against fixed numbers.
class WebServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new RunningServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    static RunningServer& server() { return *server_; }
    // Tests treat this counter as the number of cards painted and check that it stays unchanged
    // when no painting should happen.
    long made() const { return server_->server().counts().made.load(); }

private:
    static RunningServer* server_;
};
// Out-of-class definition of the static pointer, set in SetUpTestSuite and cleared in
// TearDownTestSuite.
RunningServer* WebServerTest::server_ = nullptr;

// Each route's bytes must equal what the tool writes for the same name, scale, format and
// greeting. The headers give the type, a file name derived from the name (an empty name gives
// "_empty.png"), a year-long immutable cache and an entity tag.
TEST_F(WebServerTest, CardsAndJsonAreTheBytesOfTheCommandLineTool) {
    struct Case {
        std::string path;
        std::vector<std::string> cli;  // the last argument is the file name to read back
        std::string type, disposition;
    };
    const Case cases[] = {
        {"/card.png?name=ana+novak", {"render", "ana novak", "-o", "c.png"}, "image/png", "ana-novak.png"},
        {"/card.png?name=ana%20novak&scale=2",
         {"render", "ana novak", "--scale", "2", "-o", "c.png"},
         "image/png",
         "ana-novak.png"},
        {"/card.bmp?name=zoe", {"render", "zoe", "-o", "c.bmp"}, "image/bmp", "zoe.bmp"},
        {"/card.png?name=", {"render", "", "-o", "c.png"}, "image/png", "_empty.png"},
        {"/card.webp?name=zoe", {"render", "zoe", "-o", "c.webp"}, "image/webp", "zoe.webp"},
        {"/card.png?name=ana&greeting=happy+2027%21",
         {"render", "ana", "--greeting", "happy 2027!", "-o", "c.png"},
         "image/png",
         "ana.png"},
        {"/card.png?name=ana&greeting=", {"render", "ana", "--greeting", "", "-o", "c.png"}, "image/png", "ana.png"},
    };
    // One client is reused for all cases, so connection reuse between requests is exercised too.
    auto client = server().client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto res = client->Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(res->get_header_value("Content-Disposition"), "inline; filename=\"" + c.disposition + "\"");
        EXPECT_EQ(res->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
        EXPECT_FALSE(res->get_header_value("ETag").empty());
        // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing whole image bodies.
        EXPECT_TRUE(res->body == cliBytes(c.cli)) << "the bytes differ from greetcard-cli render";
    }

    const auto info = client->Get("/info.json?name=ana+novak");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->status, 200);
    EXPECT_EQ(info->get_header_value("Content-Type"), "application/json");
    // The same bytes as the tool's, less the picture name: that is the time
    // of asking, and the answer is cached for good.
    const auto withoutPictureName = [](const std::string& json) {
        // Removes the tool's ", "imeslike": "T" plus 14 digits" field so the rest of its output
        // can be compared with the server's.
        return std::regex_replace(json, std::regex(R"(, "imeslike": "T[0-9]{14}")"), "");
    };
    // The server's JSON never carries that field.
    EXPECT_EQ(info->body.find("imeslike"), std::string::npos);
    EXPECT_EQ(info->body, withoutPictureName(gc::test::runCli({"info", "ana novak"}).out));
    // %C4%8D decodes to the two UTF-8 bytes given to the tool directly, so a non-ASCII greeting is
    // compared through both paths.
    const auto greeted = client->Get("/info.json?name=ana&greeting=sre%C4%8Dno");
    ASSERT_TRUE(greeted);
    EXPECT_EQ(greeted->body, withoutPictureName(gc::test::runCli({"info", "ana", "--greeting", "sre\xC4\x8Dno"}).out));
}

// For a card, JSON, the page and the health check, HEAD must give status 200 and no body. Its
// Content-Length must equal GET's body size, with the same tag and type.
TEST_F(WebServerTest, HeadGivesTheHeadersOfGetWithoutABody) {
    auto client = server().client();
    for (const std::string path : {"/card.png?name=head", "/info.json?name=head", "/?name=head", "/healthz"}) {
        SCOPED_TRACE(path);
        const auto get = client->Get(path);
        const auto head = client->Head(path);
        ASSERT_TRUE(get && head);
        EXPECT_EQ(head->status, 200);
        EXPECT_TRUE(head->body.empty());
        EXPECT_EQ(head->get_header_value("Content-Length"), std::to_string(get->body.size()));
        EXPECT_EQ(head->get_header_value("ETag"), get->get_header_value("ETag"));
        EXPECT_EQ(head->get_header_value("Content-Type"), get->get_header_value("Content-Type"));
    }
}

TEST_F(WebServerTest, AMatchingEntityTagGets304WithoutPainting) {
    auto client = server().client();
    const auto first = client->Get("/card.png?name=etag+case");
    ASSERT_TRUE(first);
    const std::string tag = first->get_header_value("ETag");
    // Taken after the first GET, so only the 304 requests below are measured against it.
    const long before = made();
    // The exact tag, its weak form, a list containing it, and "*" must each match.
    for (const std::string& header : {tag, "W/" + tag, "\"other\", " + tag, std::string("*")}) {
        const auto res = client->Get("/card.png?name=etag+case", {{"If-None-Match", header}});
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 304) << header;
        EXPECT_TRUE(res->body.empty());
        EXPECT_EQ(res->get_header_value("ETag"), tag);
    }
    // A card never painted is not painted for a 304 either: the tag is
    // known without it.
    const auto cold = client->Get("/card.png?name=never+painted", {{"If-None-Match", "*"}});
    ASSERT_TRUE(cold);
    EXPECT_EQ(cold->status, 304);
    EXPECT_EQ(made(), before);
    // A tag of another card does not match.
    const auto other = client->Get("/card.png?name=etag+case&scale=2", {{"If-None-Match", tag}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 200);
}

// Every path differs in something that changes its bytes: name, letter order, scale, format,
// route, or greeting. HEAD is enough, since it carries the same tag as GET.
TEST_F(WebServerTest, TagsDifferByWhatDecidesTheBytes) {
    auto client = server().client();
    std::map<std::string, std::string> seen;
    for (const std::string path : {"/card.png?name=ab", "/card.png?name=ba", "/card.png?name=ab&scale=2",
                                   "/card.bmp?name=ab", "/info.json?name=ab", "/?name=ab", "/?name=a+b",
                                   "/card.png?name=a+b", "/card.png?name=ab&greeting=", "/card.png?name=ab&greeting=x",
                                   "/card.png?name=ab&greeting=y", "/?name=ab&greeting=x"}) {
        const auto res = client->Head(path);
        ASSERT_TRUE(res);
        const std::string tag = res->get_header_value("ETag");
        EXPECT_FALSE(tag.empty()) << path;
        // emplace fails on a repeated tag, and the message names the earlier path that already had
        // it.
        EXPECT_TRUE(seen.emplace(tag, path).second) << path << " has the tag of " << seen[tag];
    }
}

TEST_F(WebServerTest, ARepeatIsAnsweredFromTheCacheWithoutPainting) {
    auto client = server().client();
    const auto first = client->Get("/card.bmp?name=cached+card");
    ASSERT_TRUE(first);
    // Read after the first GET, which may itself paint; the three repeats must neither paint nor
    // miss the cache.
    const long painted = made();
    const long hits = server().server().counts().fromCache.load();
    for (int k = 0; k < 3; ++k) {
        const auto res = client->Get("/card.bmp?name=cached+card");
        ASSERT_TRUE(res);
        EXPECT_TRUE(res->body == first->body);
    }
    EXPECT_EQ(made(), painted);
    // Each of the three repeats must count as exactly one cache hit.
    EXPECT_EQ(server().server().counts().fromCache.load(), hits + 3);
}

TEST_F(WebServerTest, BadRequestsAreRefusedInWordsWithoutPainting) {
    // Gets the tool's refusal for a name, which must exit with status 2. It strips the
    // "greetcard-cli: " prefix, so the server's plain-text body must be the same sentence with its
    // newline.
    const auto cliSays = [](const std::string& name) {
        const auto r = gc::test::runCli({"info", name});
        EXPECT_EQ(r.status, 2);
        const std::string prefix = "greetcard-cli: ";
        return r.err.substr(prefix.size());
    };
    struct Case {
        std::string path;
        int status;
        std::string body;
    };
    // Name refusals reuse the tool's words. Parameter refusals name the parameter and the route;
    // an unknown extension or a trailing slash gives 404.
    const Case cases[] = {
        {"/card.png?name=Ana", 400, cliSays("Ana")},
        {"/card.bmp?name=ana%2Dnovak", 400, cliSays("ana-novak")},
        {"/info.json?name=" + std::string(101, 'a'), 400, cliSays(std::string(101, 'a'))},
        {"/card.png?name=%C4%8Dop", 400, cliSays("\xC4\x8Dop")},
        {"/card.png", 400, "missing parameter 'name'\n"},
        {"/card.png?scale=2", 400, "missing parameter 'name'\n"},
        {"/card.png?name=ana&color=red", 400, "unknown parameter 'color' for /card.png\n"},
        {"/card.bmp?name=ana&scale=2", 400, "unknown parameter 'scale' for /card.bmp\n"},
        {"/card.png?name=ana&scale=0", 400, "parameter 'scale' needs a whole number from 1 to 4, got '0'\n"},
        {"/card.png?name=ana&scale=5", 400, "parameter 'scale' needs a whole number from 1 to 4, got '5'\n"},
        {"/card.png?name=ana&scale=2.0", 400, "parameter 'scale' needs a whole number from 1 to 4, got '2.0'\n"},
        {"/card.png?name=ana&scale=", 400, "parameter 'scale' needs a whole number from 1 to 4, got ''\n"},
        {"/card.png?name=ana&name=bob", 400, "parameter 'name' is given more than once\n"},
        {"/card.png?name=ana&greeting=a%0Ab", 400,
         "bad greeting: the greeting has a control character (U+000A) at position 2; it must be one line of text\n"},
        {"/card.webp?name=ana&greeting=" + std::string(201, 'g'), 400,
         "bad greeting: the greeting has more than 200 characters\n"},
        {"/card.webp?name=ana&scale=2", 400, "unknown parameter 'scale' for /card.webp\n"},
        {"/?name=ana&x=1", 400, "unknown parameter 'x' for /\n"},
        {"/card.gif?name=ana", 404, "not found: there is nothing at this address\n"},
        {"/card.png/?name=ana", 404, "not found: there is nothing at this address\n"},
    };
    auto client = server().client();
    const long before = made();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto res = client->Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->body, c.body);
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
        // A refusal carries no tag, so a client cannot cache it as a card.
        EXPECT_TRUE(res->get_header_value("ETag").empty());
    }
    // Each method other than GET and HEAD, even with a body, gets 405 and an Allow header naming
    // the two.
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        httplib::Request req;
        req.method = method;
        req.path = "/card.png?name=ana";
        req.body = "x";
        const auto res = client->send(req);
        ASSERT_TRUE(res) << method;
        EXPECT_EQ(res->status, 405) << method;
        EXPECT_EQ(res->get_header_value("Allow"), "GET, HEAD");
    }
    // None of the refusals above, nor the 405s, may paint.
    EXPECT_EQ(made(), before);
}

TEST_F(WebServerTest, OversizedOrBrokenRequestsAreRefused) {
    struct Case {
        std::string what, request;
        std::string status;
    };
    // 9000 bytes make both the request line and the single header far longer than any real
    // request.
    const std::string big(9000, 'a');
    const Case cases[] = {
        {"request line", "GET /card.png?name=" + big + " HTTP/1.1\r\nHost: x\r\n\r\n", "414"},
        {"no request line", "NONSENSE\r\nHost: x\r\n\r\n", "400"},
        {"one header", "GET /healthz HTTP/1.1\r\nHost: x\r\nX-Big: " + big + "\r\n\r\n", "431"},
        {"many headers",
         "GET /healthz HTTP/1.1\r\nHost: x\r\n" +
             [] {
                 std::string h;
                 // Each of the 300 lines is short, but together they come to about 11,300 bytes of
                 // headers.
                 for (int k = 0; k < 300; ++k) h += "X-H" + std::to_string(k) + ": 0123456789012345678901234567\r\n";
                 return h;
             }() +
             "\r\n",
         "431"},
    };
    const long before = made();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A raw socket is used because the HTTP client would refuse to send requests this broken.
        RawConnection conn(server().port());
        ASSERT_TRUE(conn.connected());
        conn.send(c.request);  // the server may stop reading part way: that is the point
        std::string answer;
        EXPECT_TRUE(conn.readUntilClosed(std::chrono::seconds(10), &answer));
        // The first 12 bytes are "HTTP/1.1 " and the three-digit status.
        EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 " + c.status);
    }
    EXPECT_EQ(made(), before);
}

// A header section that never ends must stop being read. Afterwards the shared server must still
// answer others.
TEST_F(WebServerTest, EndlessHeadersAreCutOffAfterABoundedRead) {
    RawConnection conn(server().port());
    ASSERT_TRUE(conn.connected());
    const std::string line = "X-H: 0123456789012345678901234567890123456789\r\n";
    ASSERT_TRUE(conn.send("GET /healthz HTTP/1.1\r\nHost: x\r\n"));
    // Sending stops being possible once the server has stopped reading.
    bool refused = false;
    // Each line is 47 bytes, so the loop would send up to about 9.4 MB. It stops at the first send
    // the server no longer accepts.
    for (int k = 0; k < 200000 && !refused; ++k) refused = !conn.send(line);
    EXPECT_TRUE(refused);
    // After refusing, the server must also close the connection within 5 s.
    EXPECT_TRUE(conn.readUntilClosed(std::chrono::seconds(5)));
    auto client = server().client();
    const auto res = client->Get("/healthz");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "ok");
}

TEST_F(WebServerTest, TheBadNamePageEscapesTheName) {
    auto client = server().client();
    // The name is "<script>alert(1)</script>", percent-encoded.
    const auto res = client->Get("/?name=%3Cscript%3Ealert(1)%3C/script%3E");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(res->body.find("<script>alert"), std::string::npos);
    EXPECT_NE(res->body.find("&lt;script&gt;alert(1)"), std::string::npos);
    // The refusal sentence itself quotes the '<', so it too must appear escaped.
    EXPECT_NE(res->body.find(htmlEscape("bad name: the name has '<' at position 1")), std::string::npos);
}

// The page says under each field what is wrong with it, in the words of the
// command-line tool, and shows no card: a bad name, and a greeting wider
// than the card.
TEST_F(WebServerTest, ThePageSaysUnderItsFieldWhatIsRefused) {
    // 120 'w's, more than fit on the card, while each letter is allowed.
    const std::string wide(120, 'w');
    struct Case {
        std::string query, problemId, message;
    };
    const Case cases[] = {
        {"/?name=Ana", "problem", "bad name: " + *nameProblem("Ana")},
        {"/?name=ana&greeting=" + wide, "greeting-problem", "bad greeting: " + *greetingFitProblem(wide)},
    };
    auto client = server().client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto res = client->Get(c.query);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        // The message sits in the paragraph for its field with aria-live="polite", escaped like
        // every page text.
        EXPECT_NE(res->body.find("id=\"" + c.problemId + "\" class=\"problem\" aria-live=\"polite\">" +
                                 htmlEscape(c.message) + "</p>"),
                  std::string::npos);
        // The card section is present but hidden, so no card shows beside the refusal.
        EXPECT_NE(res->body.find("<section id=\"card\" aria-label=\"the card\" hidden>"), std::string::npos);
    }
}

TEST_F(WebServerTest, ThePageWorksWithoutScript) {
    auto client = server().client();
    const auto blank = client->Get("/");
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->status, 200);
    // A plain GET form back to "/" lets the page be used without script.
    EXPECT_NE(blank->body.find("<form id=\"ask\" method=\"get\" action=\"/\""), std::string::npos);
    EXPECT_NE(blank->body.find("enter your name and surname"), std::string::npos);
    EXPECT_NE(blank->body.find("small letters (lowercase, no čšž)"), std::string::npos);
    // An empty page shows what a name gives: the example's card.
    EXPECT_NE(blank->body.find("<section id=\"card\" aria-label=\"the card\">"), std::string::npos);
    // Without script, the example's card still shows as a plain image.
    EXPECT_NE(blank->body.find("<noscript><img class=\"picture\" src=\"/card.png?name=ana+novak\""), std::string::npos);
    EXPECT_NE(blank->body.find("an example: the card for &quot;ana novak&quot;"), std::string::npos);

    const auto named = client->Get("/?name=ana+novak");
    ASSERT_TRUE(named);
    // Asked again each time (a 304 while it is the same): it names the
    // script and styles of the version that serves it.
    EXPECT_EQ(named->get_header_value("Cache-Control"), "no-cache");
    EXPECT_NE(named->body.find("src=\"/card.png?name=ana+novak\""), std::string::npos);
    EXPECT_NE(named->body.find("href=\"/card.png?name=ana+novak\" download=\"ana-novak.png\""), std::string::npos);
    EXPECT_NE(named->body.find("alt=\"ana novak, zelim ti veliko srece v letu 2010      www.greetcard.example\""),
              std::string::npos);
    // A greeting of one's own goes into the caption and the links; an empty
    // field is the usual wish.
    const auto greeted = client->Get("/?name=ana&greeting=happy+%3C2027%3E");
    ASSERT_TRUE(greeted);
    EXPECT_NE(greeted->body.find("alt=\"ana, happy &lt;2027&gt;\""), std::string::npos);
    EXPECT_NE(greeted->body.find("src=\"/card.png?name=ana&amp;greeting=happy+%3C2027%3E\""), std::string::npos)
        << greeted->body;
    const auto emptyField = client->Get("/?name=ana&greeting=");
    ASSERT_TRUE(emptyField);
    EXPECT_NE(emptyField->body.find("src=\"/card.png?name=ana\""), std::string::npos);
    // An empty greeting field gives the same page, down to its tag, as no greeting field.
    EXPECT_EQ(emptyField->get_header_value("ETag"), client->Head("/?name=ana")->get_header_value("ETag"));
    for (const std::string asset : {"/style.css", "/page.js", "/manifest.webmanifest", "/icon-192.png"}) {
        const auto res = client->Get(asset);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200) << asset;
        EXPECT_FALSE(res->body.empty());
        // Each asset must answer 304 to its own tag.
        const auto again = client->Get(asset, {{"If-None-Match", res->get_header_value("ETag")}});
        EXPECT_EQ(again->status, 304) << asset;
    }
    // Nothing is fetched from elsewhere: the only absolute addresses are the
    // page's own, in its link previews.
    EXPECT_EQ(blank->get_header_value("Content-Security-Policy").find("http"), std::string::npos);
    const std::string own = "http://127.0.0.1:" + std::to_string(server().port()) + "/";
    // Every "http" in the named page must begin the server's own loopback address, as in its
    // link-preview tags.
    for (std::size_t at = named->body.find("http"); at != std::string::npos; at = named->body.find("http", at + 1))
        EXPECT_EQ(named->body.compare(at, own.size(), own), 0) << named->body.substr(at, 60);
}

TEST_F(WebServerTest, LinkPreviewsNameTheCardByItsAbsoluteAddress) {
    auto client = server().client();
    const auto page = client->Get("/?name=zoe&greeting=happy",
                                  {{"X-Forwarded-Proto", "https"}, {"X-Forwarded-Host", "cards.example"}});
    ASSERT_TRUE(page);
    for (const std::string tag :
         {"<meta property=\"og:image\" content=\"https://cards.example/card.png?name=zoe&amp;greeting=happy\">",
          "<meta property=\"og:url\" content=\"https://cards.example/?name=zoe&amp;greeting=happy\">",
          "<meta property=\"og:title\" content=\"A New Year card for zoe\">",
          "<meta property=\"og:image:width\" content=\"700\">", "<meta property=\"og:image:height\" content=\"525\">",
          "<meta name=\"twitter:card\" content=\"summary_large_image\">",
          "<meta name=\"description\" content=\"The New Year card painted from the name &quot;zoe&quot;"})
        EXPECT_NE(page->body.find(tag), std::string::npos) << tag;
    // A host that is not a host names nothing.
    const auto odd = client->Get("/?name=zoe", {{"X-Forwarded-Host", "cards.example/\"><script>"}});
    ASSERT_TRUE(odd);
    // The quote after og:image keeps og:image:width and og:image:height from counting.
    EXPECT_EQ(odd->body.find("og:image\""), std::string::npos);
}

TEST_F(WebServerTest, AssetsGoOutCompressedToWhoeverTakesGzip) {
    auto client = server().client();
    // Decompression is off so the test sees the bytes as sent, compressed or not.
    client->set_decompress(false);
    const auto plain = client->Get("/page.js", {{"Accept-Encoding", "identity"}});
    const auto packed = client->Get("/page.js", {{"Accept-Encoding", "br, gzip"}});
    // gzip with q=0 refuses gzip, so the body must go out uncompressed.
    const auto refused = client->Get("/page.js", {{"Accept-Encoding", "gzip;q=0"}});
    ASSERT_TRUE(plain && packed && refused);
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    EXPECT_LT(packed->body.size(), plain->body.size());
    EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_FALSE(plain->has_header("Content-Encoding"));
    EXPECT_FALSE(refused->has_header("Content-Encoding"));
    // The service worker is looked for again at its one address.
    const auto worker = client->Get("/sw.js");
    ASSERT_TRUE(worker);
    EXPECT_EQ(worker->get_header_value("Cache-Control"), "no-cache");
    // The service worker must be revalidated on each fetch and must mention the page's assets by
    // their "/page." path.
    EXPECT_NE(worker->body.find("/page."), std::string::npos);
}

TEST(WebServerLoad, AFullQueueAnswers503WithRetryAfter) {
    // A server of its own, so the queue is not shared with the suite's server. One painter and a
    // 100 ms wait bound mean most of eight new cards must be turned away.
    ServerConfig config = RunningServer::quick();
    config.jobs = 1;
    config.waitBound = std::chrono::milliseconds(100);
    RunningServer running(config);
    // More distinct cards at once than one painter gets through in the bound.
    constexpr int requests = 8;
    std::vector<std::future<std::pair<int, std::string>>> answers;
    for (int k = 0; k < requests; ++k) {
        // Each name has a different number of q's, so no two requests hit the cache or share a
        // painting.
        answers.push_back(std::async(std::launch::async, [&running, k] {
            auto client = running.client();
            const auto res = client->Get("/card.png?name=queue+" + std::string(static_cast<std::size_t>(k + 1), 'q'));
            // A missing response becomes -1, which the check below reports as a failure.
            if (!res) return std::make_pair(-1, std::string());
            return std::make_pair(res->status, res->get_header_value("Retry-After"));
        }));
    }
    int ok = 0, busy = 0;
    for (auto& a : answers) {
        const auto [status, retry] = a.get();
        if (status == 200) ++ok;
        if (status == 503) {
            ++busy;
            EXPECT_EQ(retry, "1");
        }
        EXPECT_TRUE(status == 200 || status == 503) << status;
    }
    EXPECT_GE(ok, 1);
    EXPECT_GE(busy, 1);
    // The server's busy counter must equal the 503s the clients saw, so each refusal is counted
    // exactly once.
    EXPECT_EQ(running.server().counts().busy.load(), busy);
}

TEST(WebServerLimits, AHalfSentRequestIsDroppedAndHoldsNoPainter) {
    RunningServer running;
    RawConnection stalled(running.port());
    // The request stops partway through a header name and is never finished.
    ASSERT_TRUE(stalled.send("GET /card.png?name=ana HTTP/1.1\r\nHost: 127.0.0.1\r\nAcc"));
    // Others are served meanwhile.
    auto client = running.client();
    const auto res = client->Get("/card.png?name=while+stalled");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const auto start = std::chrono::steady_clock::now();
    // The stalled connection must be closed within 5 s of the other request being answered.
    EXPECT_TRUE(stalled.readUntilClosed(std::chrono::seconds(8)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(WebServerLimits, ARequestSentAByteAtATimeIsCutOff) {
    // Each byte is followed by a wait of up to 200 ms. The 78-byte request would take about 15.6 s
    // to send in full, far past the 1.5 s limit.
    RunningServer running;  // a request must arrive within 1.5 s
    RawConnection drip(running.port());
    const std::string request =
        "GET /healthz HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: abcdefghijklmnopqrstuvwxyz\r\n\r\n";
    const auto start = std::chrono::steady_clock::now();
    bool cut = false;
    // Each byte well within the read timeout, the whole far beyond the limit.
    for (std::size_t k = 0; k < request.size() && !cut; ++k) {
        if (!drip.send(request.substr(k, 1))) cut = true;
        pollfd p{drip.fd(), POLLIN, 0};
        // Anything readable, whether data or a close, counts as cut; in that case the bytes are
        // not read here and answer stays empty.
        if (::poll(&p, 1, 200) > 0) cut = true;
    }
    std::string answer;
    if (!cut) cut = drip.readUntilClosed(std::chrono::seconds(3), &answer);
    EXPECT_TRUE(cut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    // Whatever was read after sending ended must not be a 200 answer to the dripped request.
    EXPECT_EQ(answer.find("200 OK"), std::string::npos);
}

TEST(WebServerLimits, AClientThatStopsReadingIsDroppedAndHoldsNoPainter) {
    // One thread serves every connection and one paints: the stuck client
    // holds neither.
    ServerConfig config = RunningServer::quick();
    config.networkThreads = 1;
    config.jobs = 1;
    RunningServer running(config);
    // The connection uses a 4096-byte receive window and never reads, so the server's write of the
    // BMP card cannot finish.
    RawConnection stuck(running.port(), 4096);  // a small window, never read
    ASSERT_TRUE(stuck.send("GET /card.bmp?name=unread HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    // Gives the server time to start writing to the stuck client before the second request is
    // sent.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto client = running.client();
    const auto start = std::chrono::steady_clock::now();
    const auto res = client->Get("/card.png?name=while+stuck");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The second request, on the same one network thread and one painter, must be answered within
    // 8 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

TEST(WebServerLimits, IdleAndHalfSentConnectionsHoldNoThread) {
    // Idle connections cost no thread: with one network thread and hundreds
    // of connections that send nothing or half a request, a request is
    // answered at once.
    ServerConfig config = RunningServer::quick();
    config.networkThreads = 1;
    // Both limits are 5 s, so none of the idle or half-sent connections is cut during the test.
    config.keepAlive = std::chrono::milliseconds(5000);
    config.requestTime = std::chrono::milliseconds(5000);
    RunningServer running(config);
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int k = 0; k < 300; ++k) {
        idle.push_back(std::make_unique<RawConnection>(running.port()));
        ASSERT_TRUE(idle.back()->connected());
        // Odd-numbered connections send half a request line; even ones send nothing.
        if (k % 2) idle.back()->send("GET /healthz HTTP/1.1\r\nHo");
    }
    auto client = running.client();
    const auto start = std::chrono::steady_clock::now();
    const auto res = client->Get("/healthz");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // The request must be answered within 500 ms, well inside those limits, while 300 connections
    // are open.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST(WebServerLimits, AHalfSentRequestGets408) {
    RunningServer running;  // a request must arrive within 1.5 s
    RawConnection stalled(running.port());
    // The request ends partway through a header name; the 1.5 s limit must answer it with 408
    // before closing.
    ASSERT_TRUE(stalled.send("GET /healthz HTTP/1.1\r\nHost: x\r\nAcc"));
    std::string answer;
    EXPECT_TRUE(stalled.readUntilClosed(std::chrono::seconds(5), &answer));
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 408");
}

}  // namespace
}  // namespace gc::web
