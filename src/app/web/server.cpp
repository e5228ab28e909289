#include "app/web/server.h"

#include <httplib.h>

#include <algorithm>
#include <stdexcept>

#include "app/animation.h"
#include "app/card_order.h"
#include "app/headless.h"
#include "app/info_json.h"
#include "app/version.h"
#include "app/web/connection_pool.h"
#include "app/web/page.h"
#include "app/web/query.h"
#include "output/card_notes.h"
#include "output/image_file.h"

namespace gc::web {

namespace {

constexpr const char* immutable = "public, max-age=31536000, immutable";
constexpr const char* pagePolicy =
    "default-src 'self'; img-src 'self'; style-src 'self'; script-src 'self'; object-src 'none'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

std::string paintCard(const CardQuery& q, ImageFormat format) {
    CardOrder order{*q.name, q.greeting, {}, q.scale, format, defaultAnimationSeconds, 0};
    // The pool keeps every core busy with whole cards.
    order.threads = 1;
    MadeCard made = makeCard(order);
    if (!made.problem.empty()) throw std::runtime_error(made.problem);
    return std::move(made.bytes);
}

// The bytes of a card or of what a name gives; runs on the painting pool.
std::string make(const CardQuery& q) {
    if (const auto format = productInfo(q.product).image) return paintCard(q, *format);
    HeadlessCard headless(*q.name);
    // Served as the name's for good, so without the time it was asked.
    return infoJson(headless.card(), q.greeting, PictureName::Left);
}

void plain(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + '\n', "text/plain; charset=utf-8");
    res.set_header("Cache-Control", "no-store");
}

void busy(httplib::Response& res, const char* what = "too many cards are being painted") {
    plain(res, 503, std::string("busy: ") + what + "; try again in a moment");
    res.set_header("Retry-After", "1");
}

constexpr std::size_t maxHeaderBytes = 8 * 1024;

std::size_t headerBytes(const httplib::Request& req) {
    std::size_t n = 0;
    for (const auto& [key, value] : req.headers) n += key.size() + value.size() + 4;
    return n;
}

}  // namespace

WebServer::WebServer(ServerConfig config)
    : config_(std::move(config)),
      http_(std::make_unique<httplib::Server>()),
      maker_(config_.jobs, config_.queue > 0 ? config_.queue : 4 * config_.jobs, config_.cacheBytes) {
    const int connections = config_.connections;
    const int waiting = config_.waitingConnections;
    ConnectionLimits limits = config_.limits;
    limits.sendStall = config_.writeTimeout;
    http_->new_task_queue = [=] { return new ConnectionPool(connections, waiting, limits); };
    http_->set_read_timeout(config_.readTimeout.count());
    http_->set_write_timeout(config_.writeTimeout.count());
    http_->set_keep_alive_timeout(config_.keepAlive.count());
    http_->set_keep_alive_max_count(100);
    // Nothing here reads a request body; one that is sent is never read.
    http_->set_payload_max_length(8 * 1024);
    // The library would also share the port with another process; a second
    // service on a port in use must fail instead.
    http_->set_socket_options([](socket_t sock) {
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    routes();
}

WebServer::~WebServer() {
    stop();
    maker_.stop();
}

std::string WebServer::bind() {
    const bool v6 = config_.bind.find(':') != std::string::npos;
    http_->set_address_family(v6 ? AF_INET6 : AF_INET);
    if (config_.port == 0) {
        port_ = http_->bind_to_any_port(config_.bind);
        if (port_ < 0) return "cannot listen on " + config_.bind + ": " + std::strerror(errno);
    } else {
        if (!http_->bind_to_port(config_.bind, config_.port))
            return "cannot listen on " + config_.bind + " port " + std::to_string(config_.port) + ": " +
                   std::strerror(errno);
        port_ = config_.port;
    }
    return {};
}

std::string WebServer::url() const {
    const bool v6 = config_.bind.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + config_.bind + "]" : config_.bind) + ":" + std::to_string(port_) + "/";
}

void WebServer::run() {
    http_->listen_after_bind();
    // Everything still queued is painted before the threads go.
    maker_.stop();
}

void WebServer::stop() { http_->stop(); }

void WebServer::answer(const httplib::Request& req, httplib::Response& res) {
    if (ConnectionPool::shedding()) {
        busy(res, "too many connections are waiting");
        res.set_header("Connection", "close");
        return;
    }
    if (req.method != "GET" && req.method != "HEAD") {
        plain(res, 405, "method not allowed: use GET or HEAD");
        res.set_header("Allow", "GET, HEAD");
        // A body may follow that is never read.
        res.set_header("Connection", "close");
        return;
    }
    if (headerBytes(req) > maxHeaderBytes) {
        plain(res, 431, "request header fields too large: at most 8 KiB are read");
        res.set_header("Connection", "close");
        return;
    }
    if (req.path == "/healthz") {
        res.set_content("ok", "text/plain; charset=utf-8");
        res.set_header("Cache-Control", "no-store");
        return;
    }
    if (const Asset* asset = assetForPath(req.path)) {
        const std::string tag = std::string("\"") + version + '-' + req.path.substr(1) + '"';
        res.set_header("ETag", tag);
        res.set_header("Cache-Control", "public, max-age=86400");
        if (ifNoneMatchHits(req.get_header_value("If-None-Match"), tag))
            res.status = 304;
        else
            res.set_content(asset->bytes, asset->mimeType);
        return;
    }
    if (const ProductInfo* product = productForPath(req.path)) {
        answerProduct(req, res, *product);
        return;
    }
    plain(res, 404, "not found: there is nothing at this address");
}

void WebServer::answerProduct(const httplib::Request& req, httplib::Response& res, const ProductInfo& product) {
    const auto parsed = parseQuery(product.product, QueryParams(req.params.begin(), req.params.end()));
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) {
        if (product.product == Product::Page && refusal->badName) {
            // The page says what is wrong under the field, as its script does.
            res.status = 400;
            res.set_content(pageHtml({req.get_param_value("name"), refusal->message, std::nullopt}),
                            "text/html; charset=utf-8");
            res.set_header("Content-Security-Policy", pagePolicy);
            res.set_header("Cache-Control", "no-store");
        } else {
            plain(res, 400, refusal->message);
        }
        return;
    }
    const CardQuery& q = std::get<CardQuery>(parsed);
    const std::string tag = entityTag(q);
    res.set_header("ETag", tag);
    res.set_header("Cache-Control", q.name ? immutable : "public, max-age=3600");
    if (product.image)
        res.set_header("Content-Disposition", "inline; filename=\"" + cardFileName(*q.name, product.extension) + '"');
    else
        res.set_header("Vary", "Accept-Encoding");  // text may go out compressed; pictures never are
    if (ifNoneMatchHits(req.get_header_value("If-None-Match"), tag)) {
        res.status = 304;
        return;
    }
    if (q.product == Product::Page) {
        res.set_content(pageHtml({q.name, {}, q.greeting}), "text/html; charset=utf-8");
        res.set_header("Content-Security-Policy", pagePolicy);
        return;
    }
    const Made made = maker_.get(tag, [q] { return make(q); });
    switch (made.kind) {
    case Made::Kind::Ready:
        // A copy rather than a stream from the kept bytes: the library
        // abandons streamed answers when it is told to stop, and an answer
        // in progress must be finished then.
        res.set_content(*made.bytes, mimeType(product));
        break;
    case Made::Kind::Busy:
        res.headers.erase("ETag");
        busy(res);
        break;
    case Made::Kind::Failed:
        res.headers.erase("ETag");
        plain(res, 500, "the card could not be made: " + made.problem);
        break;
    }
}

void WebServer::routes() {
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        guard::requestRead();
        res.set_header("X-Content-Type-Options", "nosniff");
        answer(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });

    // What the library answers by itself: a request it could not read.
    const httplib::Server::HandlerWithResponse onError = [](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty() || res.content_length_ > 0) return httplib::Server::HandlerResponse::Unhandled;
        const bool requestLineRead = !req.method.empty() && req.version.rfind("HTTP/", 0) == 0;
        if (res.status == 400 && guard::readingRequest() && guard::cut() == GuardCut::TooSlow) {
            plain(res, 408, "request timeout: the request did not arrive in time");
        } else if (res.status == 400 && guard::readingRequest() && requestLineRead) {
            // The headers did not arrive whole: the library refuses a header
            // line over 8 KiB, the guard more than 16 KiB in all.
            plain(res, 431, "request header fields too large: at most 8 KiB are read");
        } else if (res.status == 414) {
            plain(res, 414, "request line too long: at most 8 KiB are read");
        } else if (res.status == 413) {
            plain(res, 413, "request body too large");
        } else {
            plain(res, res.status, "bad request");
        }
        res.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
    };
    http_->set_error_handler(onError);
}

}  // namespace gc::web
