#pragma once
// Limits on one connection's request and response that the HTTP library does
// not set itself: it bounds each header line and each wait for the network,
// but not the number of header lines nor the total time a client may take
// by sending (or reading) a byte now and then. The library reads and writes
// through recv and send on the thread that serves the connection, so those
// two calls are where a thread that serves connections counts the bytes and
// the time of the request it is reading and of the answer it is sending.
#include <chrono>
#include <cstddef>

namespace gc::web {

struct ConnectionLimits {
    std::size_t requestBytes = 16 * 1024;         // request line and headers, read ahead included
    std::chrono::milliseconds requestTime{10000};  // from the first byte of a request to its last header
    std::chrono::milliseconds answerTime{20000};   // from the first byte of an answer to its last
    std::chrono::milliseconds sendStall{5000};     // one send waiting for a client that reads nothing
};

// Why the guard cut the current connection short.
enum class GuardCut { None, TooLarge, TooSlow };

namespace guard {

// Applies the limits to the calling thread's connections from now on.
void serveConnectionsOnThisThread(const ConnectionLimits& limits);
// The calling thread starts serving a new connection.
void beginConnection();
// The request line and headers have been read: what follows is the answer.
void requestRead();
// Whether the calling thread has begun reading a request it has not finished.
bool readingRequest();
GuardCut cut();

}  // namespace guard

}  // namespace gc::web
