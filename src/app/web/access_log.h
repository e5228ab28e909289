#pragma once
// The service's log: one JSON object a line on standard output, for the
// journal. A request's line says what was asked and how it was answered;
// the text of a greeting, which may be private, is left out of it.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace gc::web {

struct AccessEntry {
    std::string_view method;  // "" when the request could not be read
    std::string_view target;  // as sent: the path and the query
    const char* route;        // one of Metrics' fixed set
    unsigned status = 0;
    std::size_t bytes = 0;  // of the body sent
    std::chrono::microseconds duration{0};
    bool cacheHit = false;  // answered from the in-process cache
};

// {"time":"2026-12-13T05:17:00.123Z","method":"GET","path":"/card.png?name=ana","status":200,...}
std::string accessLine(const AccessEntry& entry, std::chrono::system_clock::time_point when);
// {"time":"...","event":"..."}: something the service did that no request asked.
std::string eventLine(std::string_view event, std::chrono::system_clock::time_point when);

// The target with the value of every greeting parameter replaced by "-".
std::string withoutGreeting(std::string_view target);
// A JSON string: quoted, with quotes, backslashes, control characters and
// every byte past ASCII escaped, so that any input gives one valid line.
std::string jsonString(std::string_view text);

}  // namespace gc::web
