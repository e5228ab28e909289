#include "app/web/server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/animation.h"
#include "app/card_order.h"
#include "app/headless.h"
#include "app/info_json.h"
#include "app/version.h"
#include "app/web/access_log.h"
#include "app/web/page.h"
#include "app/web/query.h"
#include "output/card_notes.h"
#include "output/image_file.h"

namespace gc::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using namespace std::chrono_literals;

namespace {

constexpr const char* immutable = "public, max-age=31536000, immutable";
constexpr const char* pagePolicy =
    "default-src 'self'; img-src 'self'; style-src 'self'; script-src 'self' 'wasm-unsafe-eval'; object-src 'none'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// What is read of a request: its line and its header fields each up to
// 8 KiB (414 and 431 beyond), a body up to 8 KiB, read and thrown away (413
// beyond). The parser stops at twice the first two together.
constexpr std::size_t maxTargetBytes = 8 * 1024;
constexpr std::size_t maxFieldBytes = 8 * 1024;
constexpr std::size_t maxBodyBytes = 8 * 1024;
constexpr std::uint32_t parserHeaderLimit = 16 * 1024;

// --- what is painted ---------------------------------------------------------

std::string paintCard(const CardQuery& q, ImageFormat format) {
    CardOrder order{*q.name, q.greeting, {}, q.scale, format, defaultAnimationSeconds, 0};
    // The pool keeps every core busy with whole cards.
    order.threads = 1;
    MadeCard made = makeCard(order);
    if (made.problem) throw std::runtime_error(*made.problem);
    return std::move(made.bytes);
}

// The bytes of a card or of what a name gives; runs on the painting pool.
std::string make(const CardQuery& q) {
    if (const auto format = productInfo(q.product).image) return paintCard(q, *format);
    HeadlessCard headless(*q.name);
    // Served as the name's for good, so without the time it was asked.
    return infoJson(headless.card(), q.greeting, PictureName::Left);
}

// What a painting is expected to take, for admission and the memory budget
// (measured on the 2-core build machine, see docs/performance.md): a print card's
// time and memory grow with scale², an animation encodes its frames.
JobCost costOf(const CardQuery& q) {
    const ProductInfo& info = productInfo(q.product);
    if (!info.image) return {5ms, 4u << 20};
    if (formatInfo(*info.image).animated) return {1300ms, 48u << 20};
    const int s2 = q.scale * q.scale;
    return {std::chrono::milliseconds(65 + 25 * s2), static_cast<std::size_t>(4 + 3 * s2) << 20};
}

// --- answers -----------------------------------------------------------------

// An answer before it is written. The body is shared (with the cache, for a
// card) and never copied; a range sends part of it.
struct Reply {
    unsigned status = 200;
    std::vector<std::pair<std::string, std::string>> fields;
    Bytes body;
    std::size_t from = 0;
    std::size_t length = 0;
    bool close = false;           // the connection ends after it
    bool rangeable = false;       // a Range may ask for part of it
    const char* route = "other";  // what it is counted and logged as: one of Metrics::routes
    bool cacheHit = false;        // taken from the in-process cache

    void set(const std::string& name, std::string value) {
        erase(name);
        fields.emplace_back(name, std::move(value));
    }
    void erase(const std::string& name) {
        fields.erase(std::remove_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; }),
                     fields.end());
    }
    std::string get(const std::string& name) const {
        for (const auto& [n, v] : fields)
            if (n == name) return v;
        return {};
    }
    void content(Bytes bytes, const char* type) {
        body = std::move(bytes);
        from = 0;
        length = body->size();
        set("Content-Type", type);
    }
    void content(std::string bytes, const char* type) {
        content(std::make_shared<const std::string>(std::move(bytes)), type);
    }
};

Reply plain(unsigned status, const std::string& text) {
    Reply r;
    r.status = status;
    r.content(text + '\n', "text/plain; charset=utf-8");
    r.set("Cache-Control", "no-store");
    return r;
}

Reply closing(Reply r) {
    r.close = true;
    return r;
}

Reply busy(std::chrono::seconds retryAfter) {
    Reply r = plain(503, "busy: too many cards are being painted; try again in a moment");
    r.set("Retry-After", std::to_string(retryAfter.count()));
    return r;
}

using Request = http::request<http::string_body>;

std::size_t fieldBytes(const Request& req) {
    std::size_t n = 0;
    for (const auto& f : req) n += f.name_string().size() + f.value().size() + 4;
    return n;
}

std::string_view view(beast::string_view s) { return {s.data(), s.size()}; }

std::optional<std::uint64_t> number(std::string_view s) {
    std::uint64_t n = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return n;
}

// One byte range of a whole answer (RFC 9110 14.2): "bytes=A-B", "A-" or
// "-N"; several ranges or a Range not understood get the whole answer, as
// does an If-Range that does not name this answer's tag.
void applyRange(const Request& req, Reply& r) {
    const std::string_view range = view(req[http::field::range]);
    if (range.empty() || !r.body) return;
    const std::string_view ifRange = view(req[http::field::if_range]);
    if (!ifRange.empty() && ifRange != r.get("ETag")) return;
    if (range.substr(0, 6) != "bytes=") return;
    const std::string_view rangeSet = range.substr(6);
    const std::size_t dash = rangeSet.find('-');
    if (rangeSet.find(',') != std::string_view::npos || dash == std::string_view::npos) return;
    const auto a = number(rangeSet.substr(0, dash));
    const auto b = number(rangeSet.substr(dash + 1));
    const std::uint64_t size = r.body->size();
    std::uint64_t first = 0, last = 0;
    if (rangeSet.substr(0, dash).empty()) {  // the last N bytes
        if (!b) return;
        if (*b == 0 || size == 0)
            first = size;  // unsatisfiable
        else
            first = size - std::min<std::uint64_t>(*b, size), last = size - 1;
    } else {
        if (!a || (!rangeSet.substr(dash + 1).empty() && (!b || *b < *a))) return;
        first = *a;
        last = b ? std::min<std::uint64_t>(*b, size - 1) : size - 1;
    }
    if (first >= size) {
        Reply refused = plain(416, "range not satisfiable");
        refused.set("Content-Range", "bytes */" + std::to_string(size));
        r = std::move(refused);
        return;
    }
    r.status = 206;
    r.from = first;
    r.length = last - first + 1;
    r.set("Content-Range", "bytes " + std::to_string(first) + '-' + std::to_string(last) + '/' + std::to_string(size));
}

// Whether the request line in the buffer ends in a version of the form
// HTTP/D.D, which the parser refuses unless it is 1.0 or 1.1.
bool wellFormedVersion(const beast::flat_buffer& buffer) {
    const auto data = buffer.cdata();
    const std::string_view seen(static_cast<const char*>(data.data()), data.size());
    const std::size_t end = seen.find("\r\n");
    if (end == std::string_view::npos || end < 9) return false;
    const std::string_view v = seen.substr(end - 9, 9);
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return v.substr(0, 6) == " HTTP/" && digit(v[6]) && v[7] == '.' && digit(v[8]);
}

}  // namespace

// --- the routes ----------------------------------------------------------------

namespace {

using Done = std::function<void(Reply)>;

// What the routes need of the service beside the request.
struct Context {
    CardMaker& maker;
    Metrics& metrics;
    const std::atomic<bool>& stopping;
    const std::string& publicUrl;
};

// Whether the Accept-Encoding field takes gzip (not "gzip;q=0").
bool acceptsGzip(std::string_view field) {
    std::string lower(field);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    lower.erase(std::remove(lower.begin(), lower.end(), ' '), lower.end());
    for (std::size_t at = lower.find("gzip"); at != std::string::npos; at = lower.find("gzip", at + 4)) {
        const bool starts = at == 0 || lower[at - 1] == ',';
        const std::size_t end = lower.find(',', at);
        const std::string_view rest =
            std::string_view(lower).substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
        if (!starts || !(rest.empty() || rest.front() == ';')) continue;
        const std::size_t q = rest.find("q=");
        if (q == std::string_view::npos) return true;
        const std::string_view weight = rest.substr(q + 2);
        return weight.find_first_not_of("0.") != std::string_view::npos;
    }
    return false;
}

bool plainHost(std::string_view host) {
    return !host.empty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

// Where the visitor sees the page from, for the link previews' absolute
// addresses: --public-url when given (the administrator's word wins over
// what a request says), else the scheme and host a proxy passes on
// (X-Forwarded-Proto, X-Forwarded-Host), else http and the Host field.
std::string publicBase(const std::string& configured, const Request& req) {
    if (!configured.empty()) return configured;
    std::string_view host = view(req["X-Forwarded-Host"]);
    if (host.empty()) host = view(req[http::field::host]);
    if (!plainHost(host)) return {};
    const bool https = view(req["X-Forwarded-Proto"]) == "https";
    return (https ? "https://" : "http://") + std::string(host);
}

// The work with its wait in the queue and its time on a painting thread
// counted for /metrics.
std::function<std::string()> timed(Metrics& metrics, const char* format, std::function<std::string()> work) {
    return [&metrics, format, work = std::move(work), queued = std::chrono::steady_clock::now()] {
        using std::chrono::duration_cast, std::chrono::microseconds, std::chrono::steady_clock;
        const auto start = steady_clock::now();
        metrics.queued(duration_cast<microseconds>(start - queued));
        std::string bytes = work();
        metrics.painted(format, duration_cast<microseconds>(steady_clock::now() - start));
        return bytes;
    };
}

void answerProduct(CardMaker& maker, Metrics& metrics, const Request& req, const ProductInfo& product,
                   std::string_view query, const std::string& base, Done done) {
    const QueryParams params = decodeQuery(query);
    const auto parsed = parseQuery(product.product, params);
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) {
        if (product.product == Product::Page && (refusal->badName || refusal->badGreeting)) {
            // The page says what is wrong under its field, as its script does.
            PageContent page;
            page.publicBase = base;
            for (const auto& [k, v] : params) {
                if (k == "name") page.name = v;
                if (k == "greeting") page.greeting = v;
            }
            (refusal->badName ? page.problem : page.greetingProblem) = refusal->message;
            Reply r;
            r.status = 400;
            r.content(pageHtml(page), "text/html; charset=utf-8");
            r.set("Content-Security-Policy", pagePolicy);
            r.set("Cache-Control", "no-store");
            return done(std::move(r));
        }
        return done(plain(400, refusal->message));
    }
    const CardQuery& q = std::get<CardQuery>(parsed);
    const std::string tag = entityTag(q);
    Reply r;
    r.set("ETag", tag);
    // The page is asked again each time (a 304 while it is the same) so that
    // it always names the script and styles of the running version; what it
    // shows never changes for its address.
    r.set("Cache-Control", product.product == Product::Page ? "no-cache" : immutable);
    if (product.image)
        r.set("Content-Disposition", "inline; filename=\"" + cardFileName(*q.name, product.extension) + '"');
    else
        r.set("Vary", "Accept-Encoding");  // text may go out compressed; pictures never are
    if (ifNoneMatchHits(view(req[http::field::if_none_match]), tag)) {
        r.status = 304;
        return done(std::move(r));
    }
    if (q.product == Product::Page) {
        r.content(pageHtml({q.name, {}, q.greeting, {}, base}), "text/html; charset=utf-8");
        r.set("Content-Security-Policy", pagePolicy);
        return done(std::move(r));
    }
    r.rangeable = true;
    maker.get(tag, costOf(q), timed(metrics, product.extension, [q] { return make(q); }),
              [r = std::move(r), type = mimeType(product), done = std::move(done)](const Made& made) mutable {
                  switch (made.kind) {
                  case Made::Kind::Ready:
                      r.content(made.bytes, type);
                      r.cacheHit = made.cached;
                      return done(std::move(r));
                  case Made::Kind::Busy: return done(busy(made.retryAfter));
                  case Made::Kind::Failed: return done(plain(500, "the card could not be made: " + made.problem));
                  }
              });
}

// The answer to a request read whole; done may be called on another thread.
void route(Context& ctx, const Request& req, Done done) {
    const unsigned v = req.version();
    if (v != 10 && v != 11) return done(closing(plain(505, "HTTP version not supported: use HTTP/1.1")));
    const std::size_t hosts = req.count(http::field::host);
    if (hosts > 1 || (v == 11 && hosts == 0))
        return done(closing(plain(400, "bad request: HTTP/1.1 needs one Host header")));
    if (req.target().size() > maxTargetBytes)
        return done(closing(plain(414, "request line too long: at most 8 KiB are read")));
    if (fieldBytes(req) > maxFieldBytes)
        return done(closing(plain(431, "request header fields too large: at most 8 KiB are read")));
    if (req.method() != http::verb::get && req.method() != http::verb::head) {
        const bool known = req.method() != http::verb::unknown;
        Reply r = known ? plain(405, "method not allowed: use GET or HEAD")
                        : plain(501, "method not implemented: use GET or HEAD");
        r.set("Allow", "GET, HEAD");
        return done(std::move(r));
    }
    const std::string_view target = view(req.target());
    if (target.empty() || target.front() != '/') return done(closing(plain(400, "bad request: a path is expected")));
    const std::size_t mark = target.find('?');
    const std::string path = percentDecode(target.substr(0, mark));
    const std::string_view query = mark == std::string_view::npos ? std::string_view{} : target.substr(mark + 1);

    if (path == "/healthz") {
        Reply r;
        r.content(std::string("ok"), "text/plain; charset=utf-8");
        r.set("Cache-Control", "no-store");
        r.route = "/healthz";
        return done(std::move(r));
    }
    // Ready while a card asked for now would be admitted: a balancer or an
    // orchestrator sends work elsewhere meanwhile, without the process
    // being taken for dead (/healthz stays ok).
    if (path == "/readyz") {
        const bool ready = !ctx.stopping && ctx.maker.expectedWait() <= ctx.maker.waitBound();
        Reply r = ready ? plain(200, "ready") : plain(503, "busy: painting is past its bound");
        r.route = "/readyz";
        return done(std::move(r));
    }
    if (path == "/metrics") {
        const MakerCounts& counts = ctx.maker.counts();
        Reply r;
        r.content(ctx.metrics.text({counts.fromCache, ctx.maker.cachedBytes(), counts.busy, ctx.maker.expectedWait(),
                                    ctx.maker.waitBound()}),
                  "text/plain; version=0.0.4; charset=utf-8");
        r.set("Cache-Control", "no-store");
        r.route = "/metrics";
        return done(std::move(r));
    }
    bool versioned = false;
    if (const Asset* asset = assetForPath(path, &versioned)) {
        Reply r;
        const std::string tag = '"' + asset->address.substr(1) + '"';
        r.set("ETag", tag);
        // Under its content's address for good; under its plain name (pages
        // from before versioned addresses) asked again each time.
        r.set("Cache-Control", versioned ? immutable : "no-cache");
        if (ifNoneMatchHits(view(req[http::field::if_none_match]), tag)) {
            r.status = 304;
        } else {
            // Every answer shares the bytes, plain and compressed.
            static const auto shared = [] {
                std::map<const Asset*, std::pair<Bytes, Bytes>> m;
                for (const auto& [plain, a] : allAssets())
                    m[&a] = {std::make_shared<const std::string>(a.bytes),
                             a.gzip.empty() ? nullptr : std::make_shared<const std::string>(a.gzip)};
                return m;
            }();
            const auto& [plainBytes, gzipBytes] = shared.at(asset);
            if (gzipBytes && acceptsGzip(view(req[http::field::accept_encoding]))) {
                r.content(gzipBytes, asset->mimeType);
                r.set("Content-Encoding", "gzip");
            } else {
                r.content(plainBytes, asset->mimeType);
                r.rangeable = true;
            }
        }
        if (!asset->gzip.empty()) r.set("Vary", "Accept-Encoding");
        r.route = "asset";
        return done(std::move(r));
    }
    if (const ProductInfo* product = productForPath(path))
        return answerProduct(ctx.maker, ctx.metrics, req, *product, query, publicBase(ctx.publicUrl, req),
                             [done, route = product->path](Reply r) {
                                 r.route = route;
                                 done(std::move(r));
                             });
    done(plain(404, "not found: there is nothing at this address"));
}

}  // namespace

// --- connections ---------------------------------------------------------------

class Session;

struct WebServer::Impl {
    Impl(const ServerConfig& c, CardMaker& m, Metrics& metrics)
        : config(c), maker(m), metrics(metrics), acceptor(asio::make_strand(ioc)) {}

    void accept();
    void stop();

    const ServerConfig& config;
    CardMaker& maker;
    Metrics& metrics;
    std::atomic<bool> stopping{false};
    // Before the context: handlers it still holds when it goes end sessions,
    // which leave this list.
    std::mutex mutex;
    std::map<Session*, std::weak_ptr<Session>> sessions;
    asio::io_context ioc;
    tcp::acceptor acceptor;
};

// One connection: requests read one at a time (pipelined ones wait in the
// buffer, so answers keep their order), each answered whole before the next
// is read. One timer bounds whatever the connection waits for.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, WebServer::Impl& server)
        : socket_(std::move(socket)), timer_(socket_.get_executor()), server_(server) {}
    ~Session() {
        std::lock_guard lock(server_.mutex);
        server_.sessions.erase(this);
    }

    void start() {
        {
            std::lock_guard lock(server_.mutex);
            server_.sessions[this] = weak_from_this();
        }
        asio::dispatch(socket_.get_executor(), [self = shared_from_this()] { self->waitForRequest(); });
    }

    // On stopping: a connection between requests, or whose request has
    // not even arrived whole, is closed now; one with a request being
    // answered after its answer.
    void stopIfIdle() {
        asio::post(socket_.get_executor(), [self = shared_from_this()] {
            if (self->phase_ == Phase::Idle ||
                (self->phase_ == Phase::Reading && self->parser_ && !self->parser_->is_header_done()))
                self->closeNow();
        });
    }

private:
    enum class Phase { Idle, Reading, Answering, Writing, Closing, Closed };

    void arm(std::chrono::milliseconds limit) {
        const unsigned long generation = ++generation_;
        timer_.expires_after(limit);
        timer_.async_wait([self = shared_from_this(), generation](error_code ec) {
            if (!ec && generation == self->generation_) self->onTimeout();
        });
    }
    void disarm() {
        ++generation_;
        timer_.cancel();
    }

    void onTimeout() {
        error_code ignored;
        if (phase_ == Phase::Reading) {
            // The read ends with operation_aborted and the answer is 408.
            timedOut_ = true;
            socket_.cancel(ignored);
        } else {
            closeNow();
        }
    }

    void waitForRequest() {
        if (server_.stopping) return closeNow();
        if (buffer_.size() > 0) return readRequest();  // pipelined
        phase_ = Phase::Idle;
        arm(server_.config.keepAlive);
        socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](error_code ec) {
            if (self->phase_ != Phase::Idle) return;
            if (ec) return self->closeNow();
            self->readRequest();
        });
    }

    void readRequest() {
        phase_ = Phase::Reading;
        timedOut_ = false;
        started_ = std::chrono::steady_clock::now();
        arm(server_.config.requestTime);
        parser_.emplace();
        parser_->header_limit(parserHeaderLimit);
        parser_->body_limit(maxBodyBytes);
        http::async_read(socket_, buffer_, *parser_,
                         [self = shared_from_this()](error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(error_code ec) {
        disarm();
        if (phase_ != Phase::Reading) return;
        if (timedOut_) return write(closing(plain(408, "request timeout: the request did not arrive in time")));
        if (ec == http::error::header_limit) {
            const auto data = buffer_.cdata();
            const std::string_view seen(static_cast<const char*>(data.data()), data.size());
            return write(seen.find("\r\n") == std::string_view::npos
                             ? closing(plain(414, "request line too long: at most 8 KiB are read"))
                             : closing(plain(431, "request header fields too large: at most 8 KiB are read")));
        }
        if (ec == http::error::bad_version && wellFormedVersion(buffer_))
            return write(closing(plain(505, "HTTP version not supported: use HTTP/1.1")));
        if (ec == http::error::body_limit) return write(closing(plain(413, "request body too large: at most 8 KiB")));
        if (ec == http::error::end_of_stream || ec == http::error::partial_message) return closeNow();
        if (ec && ec.category() == http::make_error_code(http::error::bad_target).category())
            return write(closing(plain(400, "bad request")));
        if (ec) return closeNow();  // the network: the client went away

        request_ = parser_->release();
        parser_.reset();
        phase_ = Phase::Answering;
        // The answer may come from a painting thread; it is written from
        // this connection's strand, and the service runs until it has been.
        auto work = asio::make_work_guard(server_.ioc);
        Context ctx{server_.maker, server_.metrics, server_.stopping, server_.config.publicUrl};
        route(ctx, request_, [self = shared_from_this(), work = std::move(work)](Reply r) mutable {
            asio::post(self->socket_.get_executor(), [self, r = std::move(r)]() mutable { self->write(std::move(r)); });
        });
    }

    void write(Reply r) {
        const bool answering = phase_ == Phase::Answering;  // else a request that could not be read
        const bool head = answering && request_.method() == http::verb::head;
        if (answering && r.status == 200 && r.rangeable && !head) applyRange(request_, r);
        if (r.rangeable && (r.status == 200 || r.status == 206)) r.set("Accept-Ranges", "bytes");
        const bool keep = answering && !r.close && request_.keep_alive() && !server_.stopping;

        response_ = {};
        response_.result(r.status);
        response_.version(answering && request_.version() == 10 ? 10 : 11);
        for (const auto& [name, value] : r.fields) response_.set(name, value);
        response_.set("X-Content-Type-Options", "nosniff");
        response_.keep_alive(keep);
        if (r.status != 304 && r.status != 204) response_.content_length(r.body ? r.length : 0);
        if (r.body && !head) response_.body() = {r.body->data() + r.from, r.length};
        body_ = std::move(r.body);
        const std::size_t sent = r.status != 304 && !head && body_ ? r.length : 0;
        const char* route = answering ? r.route : "other";

        phase_ = Phase::Writing;
        arm(server_.config.answerTime);
        http::async_write(
            socket_, response_,
            [self = shared_from_this(), keep, answering, route, status = r.status, sent, hit = r.cacheHit](
                error_code ec, std::size_t) {
                self->disarm();
                self->body_.reset();
                self->record({answering ? view(self->request_.method_string()) : std::string_view{},
                              answering ? view(self->request_.target()) : std::string_view{}, route, status, sent,
                              std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                                    self->started_),
                              hit});
                if (self->phase_ != Phase::Writing) return;
                if (ec) return self->closeNow();
                if (!keep) return self->closeGracefully();
                self->waitForRequest();
            });
    }

    // Every answer is counted and logged once it has been written (or given up).
    void record(const AccessEntry& entry) {
        server_.metrics.request(entry.route, entry.status);
        if (server_.config.log) server_.config.log(accessLine(entry, std::chrono::system_clock::now()));
    }

    // The answer has gone; what the client still sends is read and dropped
    // for a moment, so that closing does not reset the connection before the
    // client has read the answer.
    void closeGracefully() {
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_send, ignored);
        phase_ = Phase::Closing;
        arm(1000ms);
        drain();
    }
    void drain() {
        socket_.async_read_some(asio::buffer(scratch_), [self = shared_from_this()](error_code ec, std::size_t n) {
            self->drained_ += n;
            if (self->phase_ != Phase::Closing) return;
            if (ec || self->drained_ > (1u << 20)) return self->closeNow();
            self->drain();
        });
    }

    void closeNow() {
        if (phase_ == Phase::Closed) return;
        phase_ = Phase::Closed;
        disarm();
        error_code ignored;
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

    tcp::socket socket_;
    asio::steady_timer timer_;
    WebServer::Impl& server_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    Request request_;
    http::response<http::span_body<const char>> response_;
    Bytes body_;  // what response_ points into
    Phase phase_ = Phase::Idle;
    bool timedOut_ = false;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();  // of the request being answered
    unsigned long generation_ = 0;
    std::array<char, 4096> scratch_{};
    std::size_t drained_ = 0;
};

void WebServer::Impl::accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](error_code ec, tcp::socket socket) {
        if (!acceptor.is_open() || stopping) return;
        if (!ec) {
            error_code ignored;
            // Headers and body go out in one write, and nothing waits for
            // an acknowledgement before it is sent.
            socket.set_option(tcp::no_delay(true), ignored);
            std::make_shared<Session>(std::move(socket), *this)->start();
            return accept();
        }
        // Out of descriptors, say: try again in a moment.
        auto retry = std::make_shared<asio::steady_timer>(acceptor.get_executor(), 50ms);
        retry->async_wait([this, retry](error_code) { accept(); });
    });
}

void WebServer::Impl::stop() {
    if (stopping.exchange(true)) return;
    asio::post(acceptor.get_executor(), [this] {
        error_code ignored;
        acceptor.close(ignored);
    });
    std::vector<std::shared_ptr<Session>> live;
    {
        std::lock_guard lock(mutex);
        for (const auto& [_, weak] : sessions)
            if (auto s = weak.lock()) live.push_back(std::move(s));
    }
    for (const auto& s : live) s->stopIfIdle();
}

// --- the service -----------------------------------------------------------------

WebServer::WebServer(ServerConfig config)
    : config_(std::move(config)),
      maker_(config_.jobs, config_.waitBound, config_.paintingBytes, config_.cacheBytes),
      impl_(std::make_unique<Impl>(config_, maker_, metrics_)) {}

WebServer::~WebServer() {
    stop();
    maker_.stop();
}

std::string WebServer::bind() {
    error_code ec;
    const auto address = asio::ip::make_address(config_.bind, ec);
    if (ec) return "cannot listen on " + config_.bind + ": " + ec.message();
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(config_.port));
    tcp::acceptor& a = impl_->acceptor;
    const auto failed = [&] {
        error_code ignored;
        a.close(ignored);
        return "cannot listen on " + config_.bind +
               (config_.port ? " port " + std::to_string(config_.port) : std::string()) + ": " + ec.message();
    };
    if (a.open(endpoint.protocol(), ec)) return failed();
    a.set_option(tcp::acceptor::reuse_address(true), ec);
    if (a.bind(endpoint, ec)) return failed();
    if (a.listen(asio::socket_base::max_listen_connections, ec)) return failed();
    port_ = a.local_endpoint().port();
    return {};
}

std::string WebServer::url() const {
    const bool v6 = config_.bind.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + config_.bind + "]" : config_.bind) + ":" + std::to_string(port_) + "/";
}

void WebServer::run() {
    if (!impl_->stopping) impl_->accept();
    std::vector<std::thread> more;
    for (int k = 1; k < std::max(1, config_.networkThreads); ++k) more.emplace_back([this] { impl_->ioc.run(); });
    impl_->ioc.run();
    for (std::thread& t : more) t.join();
    // Everything still queued is painted before the threads go.
    maker_.stop();
}

void WebServer::stop() { impl_->stop(); }

}  // namespace gc::web
