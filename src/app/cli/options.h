#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "generator/param_slots.h"
#include "runtime/core_count.h"

namespace gc::cli {

// A mistake in the command line: exit status 2 and one line on stderr.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Range {
    int first, last;
};

struct Options {
    std::string verb;
    std::string name;
    std::vector<ParamSetting> settings;
    std::optional<std::string> output;    // -o: a file, or batch's folder
    std::optional<Range> rows, cols;      // trace
    std::string namesFile;                // batch: one name a line, "-" for stdin
    std::string format = "png";           // render, batch: the extension of the format
    bool formatGiven = false;             // --format was given
    int jobs = 0;                         // batch: worker threads, 0 for one a core
    int scale = 1;                        // render: times the card's size
    std::optional<std::string> from;      // info: a PNG card to read the name and parameters from
    std::optional<int> seconds;           // render, batch: how long an animated card plays
    std::optional<std::string> greeting;  // info, render, batch: the caption's text after the name
    bool quiet = false;                   // batch: only problems are told
};

inline constexpr int maxScale = 8;
// An animation holds frames of the whole picture while they are encoded,
// and encodes every frame at the print's size. Measured (render "ana", one
// run each): scale 1 55 MB, 2 101 MB, 3 171 MB, 4 278 MB of memory, and
// processor time growing as the scale squared (scale 4 about 15 times
// scale 1): past 3 an animation would go beyond about 300 MB and 10 s.
inline constexpr int maxAnimatedScale = 3;

inline constexpr int maxJobs = maxThreads;

// The verb, then its options (getopt_long: "--opt=value", "-oFILE", "--",
// options before or after the operand). Throws UsageError. --help is handled
// by the caller before this.
Options parseOptions(const std::vector<std::string>& args);

}  // namespace gc::cli
