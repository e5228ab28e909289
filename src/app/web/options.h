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
};

inline constexpr int maxWebJobs = maxThreads;

// Throws UsageError. --help and --version are handled by the caller.
WebOptions parseWebOptions(const std::vector<std::string>& args);

extern const char* const webUsageText;

}  // namespace gc::web
