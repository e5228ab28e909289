#pragma once
// The web service: routes, caching headers and errors over Boost.Beast's
// HTTP parser and serializer on Boost.Asio, painting on a fixed pool.
// Connections cost no thread: a few threads run every connection's reads
// and writes, and a request waiting for its card holds nothing but its
// buffers.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "app/web/card_maker.h"
#include "app/web/metrics.h"

namespace gc::web {

struct ServerConfig {
    std::string bind = "127.0.0.1";
    int port = 8080;
    int jobs = 1;                                 // painting threads
    std::string publicUrl;                        // where visitors reach it, for link previews; empty: from the request
    int networkThreads = 2;                       // threads that read and write every connection
    std::chrono::milliseconds waitBound{2000};    // beyond this expected wait for a painting, "busy"
    std::size_t paintingBytes = 160u << 20;       // memory the paintings running at once may take
    std::size_t cacheBytes = 24u << 20;           // finished answers kept in memory
    std::chrono::milliseconds keepAlive{5000};    // an idle connection is closed after it
    std::chrono::milliseconds requestTime{5000};  // from a request's first byte to its last: else 408
    std::chrono::milliseconds answerTime{20000};  // for the client to take an answer whole
    // Given each request's access-log line (without its newline), from any
    // network thread; none is made when empty.
    std::function<void(const std::string&)> log;
};

class WebServer {
public:
    explicit WebServer(ServerConfig config);
    ~WebServer();

    // Binds and listens; "" on success, else why not. port() then gives the
    // port, also when 0 asked for a free one.
    std::string bind();
    int port() const { return port_; }
    // "http://127.0.0.1:8080/"
    std::string url() const;

    // Serves until stop(); returns once what was in progress has finished.
    void run();
    // Stops accepting; may be called from any thread.
    void stop();

    const MakerCounts& counts() const { return maker_.counts(); }
    const Metrics& metrics() const { return metrics_; }

    struct Impl;  // the network side

private:
    ServerConfig config_;
    Metrics metrics_;
    CardMaker maker_;
    std::unique_ptr<Impl> impl_;
    int port_ = -1;
};

}  // namespace gc::web
