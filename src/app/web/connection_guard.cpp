#include "app/web/connection_guard.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace gc::web {

namespace {

using Clock = std::chrono::steady_clock;

struct ThreadGuard {
    bool active = false;
    ConnectionLimits limits;
    int fd = -1;
    bool reading = false;  // between the first byte of a request and requestRead()
    bool answering = false;
    std::size_t bytes = 0;
    Clock::time_point start;
    GuardCut cut = GuardCut::None;
};

thread_local ThreadGuard current;

// A new socket on this thread: the previous connection is over. The
// library's sockets block, and a send to a client that reads nothing would
// wait for ever after the library's own wait for room has passed.
void follow(int fd) {
    if (current.fd == fd) return;
    current.fd = fd;
    const auto ms = current.limits.sendStall.count();
    const timeval stall{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    current.reading = current.answering = false;
    current.cut = GuardCut::None;
}

ssize_t refuse(GuardCut why) {
    current.cut = why;
    errno = ECONNRESET;
    return -1;
}

}  // namespace

namespace guard {

void serveConnectionsOnThisThread(const ConnectionLimits& limits) {
    current.active = true;
    current.limits = limits;
}

void beginConnection() {
    current.fd = -1;
    current.reading = current.answering = false;
    current.cut = GuardCut::None;
}

void requestRead() {
    current.reading = false;
    current.answering = false;
}

bool readingRequest() { return current.active && current.reading; }
GuardCut cut() { return current.cut; }

}  // namespace guard

}  // namespace gc::web

using gc::web::current;

// The process's own recv and send; the library's calls resolve to these.
extern "C" ssize_t recv(int fd, void* buf, size_t len, int flags) {
    if (current.active) {
        gc::web::follow(fd);
        if (current.cut != gc::web::GuardCut::None) return gc::web::refuse(current.cut);
        const auto now = gc::web::Clock::now();
        if (!current.reading) {
            current.reading = true;
            current.answering = false;
            current.bytes = 0;
            current.start = now;
        } else if (now - current.start > current.limits.requestTime) {
            return gc::web::refuse(gc::web::GuardCut::TooSlow);
        }
        if (current.bytes >= current.limits.requestBytes) return gc::web::refuse(gc::web::GuardCut::TooLarge);
        len = std::min(len, current.limits.requestBytes - current.bytes);
    }
    const ssize_t n = syscall(SYS_recvfrom, fd, buf, len, flags, nullptr, nullptr);
    if (current.active && n > 0) current.bytes += static_cast<std::size_t>(n);
    return n;
}

extern "C" ssize_t send(int fd, const void* buf, size_t len, int flags) {
    if (current.active) {
        gc::web::follow(fd);
        const auto now = gc::web::Clock::now();
        if (!current.answering) {
            current.answering = true;
            current.start = now;
        } else if (now - current.start > current.limits.answerTime) {
            current.cut = gc::web::GuardCut::TooSlow;
            errno = ECONNRESET;
            return -1;
        }
    }
    return syscall(SYS_sendto, fd, buf, len, flags, nullptr, 0);
}
