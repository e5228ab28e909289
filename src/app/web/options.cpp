/*
 * Turns command-line arguments and environment variables into WebOptions, throwing UsageError with
 * a message that names the offending option or variable. getopt_long scans a copy of the arguments
 * with a program name put in front. Each option may appear once, and each value is checked by
 * setOption. Afterwards every environment variable that is set is checked the same way, but it is
 * applied only where the command line left that option unset. The usage text lives here as well.
 */
#include "app/web/options.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <getopt.h>
#include <iterator>
#include <set>

namespace gc::web {

const char* const webUsageText = R"(greetcard-web: serves the New Year card of a name over HTTP.

Usage:
  greetcard-web [--bind ADDR] [--port N] [--jobs N] [--public-url URL]
  greetcard-web --help
  greetcard-web --version

  --bind ADDR   the IPv4 or IPv6 address to listen on (default 127.0.0.1)
  --port N      the port, 0 to 65535; 0 takes a free one (default 8080)
  --jobs N      painting threads, 1 to 64 (default: one a processor core)
  --public-url URL  where visitors reach the service (https://cards.example),
                for the absolute addresses of the page's link previews;
                without it they are made from X-Forwarded-Proto and Host

A value may also follow an '=' (--port=8080); each option may be given once.

Environment (the command line wins; an empty value counts as not set):
  GREETCARD_WEB_BIND   as --bind
  GREETCARD_WEB_PORT   as --port
  GREETCARD_WEB_JOBS   as --jobs
  GREETCARD_WEB_PUBLIC_URL   as --public-url

Once it accepts connections it prints "listening on http://ADDR:PORT/".
It then writes one JSON line a request on standard output (time, method,
path with any greeting left out, status, bytes, duration, cache).
SIGTERM or SIGINT stops it: no new connections are taken, what is in
progress is finished, and it exits with status 0. SIGHUP is logged and
ignored: there is no file to reopen.

Routes (GET and HEAD):
  /?name=NAME                     the page, showing NAME's card
  /card.png?name=NAME[&scale=N]   the card as PNG, N from 1 to 4
  /card.bmp?name=NAME             the card as a 24-bit Windows bitmap
  /card.webp?name=NAME            the painting as an animated WebP
  /info.json?name=NAME            what the name gives, as greetcard-cli info prints it
  /healthz                        "ok" while it serves
  /readyz                         "ready", or 503 while painting is past its bound
  /metrics                        counters in the Prometheus text format
Every route made from a name also takes greeting=TEXT, a greeting of one's
own instead of the usual wish, as greetcard-cli --greeting does.

A card that would wait more than about 2 s for a painting thread is
answered 503 with Retry-After; a request must arrive whole within 5 s, with
a request line and headers of at most 8 KiB each and a body (read and
thrown away) of at most 8 KiB.

Exit status: 0 stopped by a signal, 1 cannot listen, 2 a mistake in the
command line or the environment.
)";

namespace {

int wholeNumber(const std::string& flag, const std::string& text, int least, int most) {
    int n = 0;
    const char* e = text.data() + text.size();
    // from_chars takes no leading '+' or space, and sets an error on overflow.
    const auto res = std::from_chars(text.data(), e, n);
    // ptr must reach the end, so "80x" is refused; out of range, "70000" for a port fails.
    if (text.empty() || res.ec != std::errc() || res.ptr != e || n < least || n > most)
        throw UsageError(flag + " needs a whole number from " + std::to_string(least) + " to " + std::to_string(most) +
                         ", got '" + text + "'");
    return n;
}

bool isAddress(const std::string& text) {
    // Sixteen bytes hold an IPv6 address; only the validity of the text is kept.
    unsigned char buf[16];
    return inet_pton(AF_INET, text.c_str(), buf) == 1 || inet_pton(AF_INET6, text.c_str(), buf) == 1;
}

// http:// or https://, a host and perhaps a port, no path: the page's
// addresses are put after it. A trailing '/' is dropped.
std::string publicUrl(const std::string& flag, std::string text) {
    if (!text.empty() && text.back() == '/') text.pop_back();
    const std::size_t scheme = text.find("://");
    // With no "://", rest stays empty, and the value is refused.
    const std::string rest = scheme == std::string::npos ? std::string() : text.substr(scheme + 3);
    const bool knownScheme =
        scheme != std::string::npos && (text.substr(0, scheme) == "http" || text.substr(0, scheme) == "https");
    const bool plainHost = !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
    if (!knownScheme || !plainHost)
        throw UsageError(
            flag +
            " needs an address such as https://cards.example (http or https, a host, perhaps a port, no path), got '" +
            text + "'");
    return text;
}

}  // namespace

// Each variable names its option by the option's written form; parseWebOptions finds the getopt
// key by matching that form against longOptions.
const std::vector<EnvironmentOption> webEnvironment = {
    {"GREETCARD_WEB_BIND", "--bind"},
    {"GREETCARD_WEB_PORT", "--port"},
    {"GREETCARD_WEB_JOBS", "--jobs"},
    {"GREETCARD_WEB_PUBLIC_URL", "--public-url"},
};

namespace {

// Starting at 1000 keeps the keys clear of the characters getopt_long returns ('h', '?', ':').
// They are consecutive, so key - Bind indexes longOptions.
enum : int { Bind = 1000, Port, Jobs, PublicUrl, Help, Version };

// One option's value into o; `source` names it in a message (the option or
// the variable it came from).
void setOption(WebOptions& o, int key, const std::string& source, const std::string& value) {
    // Help and Version reach default; parseWebOptions sets those flags itself.
    switch (key) {
    case Bind:
        if (!isAddress(value))
            throw UsageError(source + " needs an IPv4 or IPv6 address such as 127.0.0.1 or ::1, got '" + value + "'");
        o.bind = value;
        break;
    case Port: o.port = wholeNumber(source, value, 0, 65535); break;
    case Jobs: o.jobs = wholeNumber(source, value, 1, maxWebJobs); break;
    case PublicUrl: o.publicUrl = publicUrl(source, value); break;
    default: break;
    }
}

}  // namespace

WebOptions parseWebOptions(const std::vector<std::string>& args, const Environment& environment) {
    // In the order of the keys: longOptions[key - Bind] is the key's.
    static const option longOptions[] = {
        {"bind", required_argument, nullptr, Bind},
        {"port", required_argument, nullptr, Port},
        {"jobs", required_argument, nullptr, Jobs},
        {"public-url", required_argument, nullptr, PublicUrl},
        {"help", no_argument, nullptr, Help},
        {"version", no_argument, nullptr, Version},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long expects argv[0] to be the program name. storage owns the strings and is not
    // resized after argv takes pointers into them.
    std::vector<std::string> storage{"greetcard-web"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());

    WebOptions o;
    std::set<int> seen;
    opterr = 0;  // the messages are ours
    // Setting optind to 0 makes glibc start over, so this can run more than once in a process.
    optind = 0;  // a fresh scan (glibc)
    for (;;) {
        // "+" stops at the first non-option; the leading ':' makes a missing value return ':'
        // rather than '?'; "h" allows -h.
        const int c = getopt_long(argc, argv.data(), "+:h", longOptions, nullptr);
        if (c == -1) break;
        // The option as it was written, without a value given with '='.
        const std::string written = std::string(argv[optind - 1]).substr(0, std::string(argv[optind - 1]).find('='));
        if (c == '?') {
            // optopt at or above Bind is a known long option given "=value" that takes none. A
            // nonzero optopt below Bind is an unknown short option. Zero is an unknown long
            // option.
            if (optopt >= Bind) throw UsageError(written + " takes no value (see --help)");
            if (optopt != 0)
                throw UsageError("unknown option '-" + std::string(1, static_cast<char>(optopt)) + "' (see --help)");
            throw UsageError("unknown option '" + written + "' (see --help)");
        }
        if (c == ':') throw UsageError(written + " needs a value (see --help)");
        // -h and --help share a key, so giving both counts as a repeat.
        const int key = c == 'h' ? Help : c;
        if (!seen.insert(key).second) {
            const auto* it = std::find_if(std::begin(longOptions), std::end(longOptions),
                                          [key](const option& opt) { return opt.val == key; });
            // The name comes from the table, so a repeated -h reports --help.
            throw UsageError(std::string("--") + it->name + " is given more than once");
        }
        if (key == Help)
            o.help = true;
        else if (key == Version)
            o.version = true;
        else
            setOption(o, key, std::string("--") + longOptions[key - Bind].name, optarg);
    }
    // Because of '+', optind stops at the first stray argument.
    if (optind < argc) throw UsageError("unexpected argument '" + std::string(argv[optind]) + "' (see --help)");
    // Every variable set is checked, also one the command line overrides: a
    // mistake in an environment file shows at once, not on the day the
    // command line changes.
    if (environment && !o.help && !o.version) {
        for (const EnvironmentOption& e : webEnvironment) {
            const char* value = environment(e.variable);
            // An empty value counts as unset.
            if (!value || !*value) continue;
            // The sentinel's null name is skipped; each table option matches exactly one entry.
            const auto* it = std::find_if(std::begin(longOptions), std::end(longOptions), [&](const option& opt) {
                return opt.name && e.option == std::string("--") + opt.name;
            });
            WebOptions overridden;
            // When the command line already set the option, the value is parsed into a throwaway
            // and discarded. For example, GREETCARD_WEB_PORT=abc with --port 80 still throws,
            // naming the variable.
            setOption(seen.count(it->val) ? overridden : o, it->val, e.variable, value);
        }
    }
    return o;
}

}  // namespace gc::web
