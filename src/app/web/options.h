#pragma once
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
    bool help = false;     // --help: print webUsageText, nothing else
    bool version = false;  // --version
};

inline constexpr int maxWebJobs = maxThreads;

// Parsed with getopt_long: "--port 8080" or "--port=8080", "--" ends the
// options (nothing may follow), an option given twice is a mistake. Throws
// UsageError.
WebOptions parseWebOptions(const std::vector<std::string>& args);

extern const char* const webUsageText;

}  // namespace gc::web
