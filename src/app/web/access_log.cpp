/*
 * Builds the service's log lines as hand-made JSON. isoTime gives a UTC time to the millisecond,
 * and jsonString escapes text byte by byte. withoutGreeting blanks greeting values in the target
 * before accessLine writes it as the path.
 */
#include "app/web/access_log.h"

#include <cstdio>
#include <ctime>

#include "app/web/query.h"

namespace gc::web {

namespace {

std::string isoTime(std::chrono::system_clock::time_point when) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    // Seconds and milliseconds come from one count: 1500 ms gives second 1 and .500.
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];  // room for any int the format could be given
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

}  // namespace

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u >= 0x7f) {
            // A target is bytes, not necessarily UTF-8: each byte stands alone.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string withoutGreeting(std::string_view target) {
    const std::size_t mark = target.find('?');
    if (mark == std::string_view::npos) return std::string(target);
    // The '?' is kept and the query is copied back one parameter at a time, so the order and every
    // other parameter stay as sent.
    std::string out(target.substr(0, mark + 1));
    std::string_view query = target.substr(mark + 1);
    // Each round takes the text up to the next '&'; a trailing '&' gives an empty parameter,
    // copied as nothing after its '&'.
    for (bool first = true;; first = false) {
        const std::size_t amp = query.find('&');
        const std::string_view param = query.substr(0, amp);
        const std::size_t eq = param.find('=');
        if (!first) out += '&';
        // The key as the service reads it: "gre%65ting" is a greeting too.
        if (eq != std::string_view::npos && percentDecode(param.substr(0, eq), true) == "greeting")
            out += std::string(param.substr(0, eq + 1)) + '-';
        else
            out += param;
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

std::string accessLine(const AccessEntry& e, std::chrono::system_clock::time_point when) {
    char duration[32];
    // Microseconds are turned into seconds with six decimals: 1500 gives 0.001500.
    std::snprintf(duration, sizeof duration, "%.6f", static_cast<double>(e.duration.count()) / 1e6);
    // An empty method marks a request that could not be read, so both method and path are logged
    // as null.
    return "{\"time\":\"" + isoTime(when) + "\",\"method\":" + (e.method.empty() ? "null" : jsonString(e.method)) +
           ",\"path\":" + (e.method.empty() ? "null" : jsonString(withoutGreeting(e.target))) +
           ",\"route\":" + jsonString(e.route) + ",\"status\":" + std::to_string(e.status) +
           ",\"bytes\":" + std::to_string(e.bytes) + ",\"duration_seconds\":" + duration +
           ",\"cache_hit\":" + (e.cacheHit ? "true" : "false") + "}";
}

std::string eventLine(std::string_view event, std::chrono::system_clock::time_point when) {
    return "{\"time\":\"" + isoTime(when) + "\",\"event\":" + jsonString(event) + "}";
}

}  // namespace gc::web
