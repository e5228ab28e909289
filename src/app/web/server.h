#pragma once
// The web service: routes, caching headers and errors over the HTTP library,
// painting on a fixed pool.
#include <chrono>
#include <memory>
#include <string>

#include "app/web/card_maker.h"
#include "app/web/connection_guard.h"
#include "app/web/query.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace gc::web {

struct ServerConfig {
    std::string bind = "127.0.0.1";
    int port = 8080;
    int jobs = 1;                        // painting threads
    int queue = 0;                       // waiting paintings; 0 for four a painting thread
    int connections = 32;                // threads that serve connections
    int waitingConnections = 64;         // connections waiting for one, beyond which "busy"
    std::size_t cacheBytes = 24u << 20;  // finished answers kept in memory
    std::chrono::seconds readTimeout{5};
    std::chrono::seconds writeTimeout{5};
    std::chrono::seconds keepAlive{2};
    ConnectionLimits limits;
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

private:
    void routes();
    void answer(const httplib::Request& req, httplib::Response& res);
    void answerProduct(const httplib::Request& req, httplib::Response& res, const ProductInfo& product);

    ServerConfig config_;
    std::unique_ptr<httplib::Server> http_;
    CardMaker maker_;
    int port_ = -1;
};

}  // namespace gc::web
