#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core_count.h"

namespace gc::web {

// A mistake in the command line: exit status 2 and one line on stderr.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct WebOptions {
    std::string bind = "127.0.0.1";
    int port = 8080;
    int jobs = 0;  // painting threads; 0 for one a processor core
    std::string publicUrl;  // "https://cards.example", no trailing '/'; empty when not given
    bool help = false;     // --help: print webUsageText, nothing else
    bool version = false;  // --version
};

inline constexpr int maxWebJobs = maxThreads;

// A variable's value, or nullptr when it is not set (as std::getenv).
using Environment = std::function<const char*(const char*)>;

// Every option but --help and --version also comes from a variable,
// GREETCARD_WEB_ and its name in capitals; the command line wins, and a
// variable set to "" counts as not set.
struct EnvironmentOption {
    const char* variable;  // GREETCARD_WEB_PORT
    const char* option;    // --port
};
extern const std::vector<EnvironmentOption> webEnvironment;

// Parsed with getopt_long: "--port 8080" or "--port=8080", "--" ends the
// options (nothing may follow), an option given twice is a mistake. Throws
// UsageError, naming the variable when the value came from one.
WebOptions parseWebOptions(const std::vector<std::string>& args, const Environment& environment = {});

extern const char* const webUsageText;

}  // namespace gc::web
