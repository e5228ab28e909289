#include "app/web/options.h"

#include <arpa/inet.h>
#include <charconv>

namespace gc::web {

const char* const webUsageText = R"(greetcard-web: serves the New Year card of a name over HTTP.

Usage:
  greetcard-web [--bind ADDR] [--port N] [--jobs N]
  greetcard-web --help
  greetcard-web --version

  --bind ADDR   the IPv4 or IPv6 address to listen on (default 127.0.0.1)
  --port N      the port, 0 to 65535; 0 takes a free one (default 8080)
  --jobs N      painting threads, 1 to 64 (default: one a processor core)

Once it accepts connections it prints "listening on http://ADDR:PORT/".
SIGTERM or SIGINT stops it: no new connections are taken, what is in
progress is finished, and it exits with status 0.

Routes (GET and HEAD):
  /?name=NAME                     the page, showing NAME's card
  /card.png?name=NAME[&scale=N]   the card as PNG, N from 1 to 4
  /card.bmp?name=NAME             the card as a 24-bit Windows bitmap
  /info.json?name=NAME            what the name gives, as greetcard-cli info prints it
  /healthz                        "ok"

Exit status: 0 stopped by a signal, 1 cannot listen, 2 a mistake in the
command line.
)";

namespace {

int wholeNumber(const std::string& flag, const std::string& text, int least, int most) {
    int n = 0;
    const char* e = text.data() + text.size();
    const auto res = std::from_chars(text.data(), e, n);
    if (text.empty() || res.ec != std::errc() || res.ptr != e || n < least || n > most)
        throw UsageError(flag + " needs a whole number from " + std::to_string(least) + " to " +
                         std::to_string(most) + ", got '" + text + "'");
    return n;
}

bool isAddress(const std::string& text) {
    unsigned char buf[16];
    return inet_pton(AF_INET, text.c_str(), buf) == 1 || inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

}  // namespace

WebOptions parseWebOptions(const std::vector<std::string>& args) {
    WebOptions o;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& a = args[k];
        const auto value = [&]() -> const std::string& {
            if (k + 1 >= args.size()) throw UsageError(a + " needs a value (see --help)");
            return args[++k];
        };
        if (a == "--bind") {
            o.bind = value();
            if (!isAddress(o.bind))
                throw UsageError("--bind needs an IPv4 or IPv6 address such as 127.0.0.1 or ::1, got '" + o.bind + "'");
        } else if (a == "--port") {
            o.port = wholeNumber(a, value(), 0, 65535);
        } else if (a == "--jobs") {
            o.jobs = wholeNumber(a, value(), 1, maxWebJobs);
        } else {
            throw UsageError("unknown option '" + a + "' (see --help)");
        }
    }
    return o;
}

}  // namespace gc::web
