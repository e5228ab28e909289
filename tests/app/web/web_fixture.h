#pragma once
// A service on a free loopback port for the length of a test, and a raw
// client for what an ordinary HTTP client will not send.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <chrono>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

#include "app/web/server.h"

namespace gc::web::test {

class RunningServer {
public:
    explicit RunningServer(ServerConfig config = quick()) : server_(withFreePort(std::move(config))) {
        const std::string problem = server_.bind();
        EXPECT_EQ(problem, "");
        thread_ = std::thread([this] { server_.run(); });
    }
    ~RunningServer() {
        server_.stop();
        thread_.join();
    }

    // Short timeouts so that the tests that wait for them stay short.
    static ServerConfig quick() {
        ServerConfig c;
        c.jobs = 2;
        c.keepAlive = std::chrono::milliseconds(1000);
        c.requestTime = std::chrono::milliseconds(1500);
        c.answerTime = std::chrono::milliseconds(3000);
        return c;
    }

    WebServer& server() { return server_; }
    int port() const { return server_.port(); }
    std::unique_ptr<httplib::Client> client() const {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", port());
        c->set_connection_timeout(5);
        c->set_read_timeout(30);
        c->set_write_timeout(5);
        c->set_decompress(false);
        c->set_url_encode(false);  // the paths are written encoded already
        return c;
    }

private:
    static ServerConfig withFreePort(ServerConfig c) {
        c.bind = "127.0.0.1";
        c.port = 0;
        return c;
    }
    WebServer server_;
    std::thread thread_;
};

// A connection that sends bytes as given and reads what comes back.
class RawConnection {
public:
    // A receive buffer given in bytes keeps the window the server sees small.
    explicit RawConnection(int port, int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        // A send that finds the server not reading gives up instead of waiting for ever.
        const timeval limit{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    ~RawConnection() { ::close(fd_); }
    bool connected() const { return connected_; }
    int fd() const { return fd_; }

    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Reads until the server closes the connection or `limit` passes; says
    // whether it closed.
    bool readUntilClosed(std::chrono::milliseconds limit, std::string* received = nullptr) {
        const auto end = std::chrono::steady_clock::now() + limit;
        char buf[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return true;
            if (received) received->append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

}  // namespace gc::web::test
