/*
 * Turns a command line into Options. The first word picks the verb, getopt_long scans the rest
 * against only that verb's rows of optionRows, and each value is parsed and checked as it is met.
 * The rules joining options and the operand are applied last, per verb. Every mistake throws
 * UsageError with one line for the user.
 */
#include "app/cli/options.h"

#include <algorithm>
#include <charconv>
#include <getopt.h>

#include "app/animation.h"
#include "output/greeting.h"
#include "output/image_format.h"
#include "render/scan.h"
#include "seed/name.h"

namespace gc::cli {

namespace {

// Reads "A-B" split at the first dash, both parts wholly digits: with last 9, "2-7" gives {2, 7},
// while "7-2", "2-10", "-1-3" and "2-" fail. A leading dash is refused, so neither end can be
// negative.
Range parseRange(const std::string& flag, const std::string& text, int last) {
    const auto fail = [&] {
        return UsageError(flag + " needs a range A-B of whole numbers from 0 to " + std::to_string(last) +
                          " with A <= B, got '" + text + "'");
    };
    const auto dash = text.find('-');
    if (dash == std::string::npos || dash == 0) throw fail();
    Range r{};
    const char* b = text.data();
    const char* e = b + text.size();
    auto res = std::from_chars(b, b + dash, r.first);
    if (res.ec != std::errc() || res.ptr != b + dash) throw fail();
    res = std::from_chars(b + dash + 1, e, r.last);
    if (res.ec != std::errc() || res.ptr != e || dash + 1 == text.size()) throw fail();
    if (r.first < 0 || r.last > last || r.first > r.last) throw fail();
    return r;
}

// A whole number from 1 to `most` for the option `flag`.
int parseCount(const std::string& flag, const std::string& text, int most) {
    // The whole text must be the number: "3" passes, while " 3", "3x", "" and "0" fail, and a
    // value too large for int fails through ec.
    int n = 0;
    const char* e = text.data() + text.size();
    const auto res = std::from_chars(text.data(), e, n);
    if (res.ec != std::errc() || res.ptr != e || text.empty() || n < 1 || n > most)
        throw UsageError(flag + " needs a whole number from 1 to " + std::to_string(most) + ", got '" + text + "'");
    return n;
}

}  // namespace

namespace {

// Every option, with the verbs that take it.
enum Opt : int {
    // Long-only keys start at 1000, past any character, while OptOutput is 'o' itself, so -o and
    // --output come back from getopt_long as one key.
    OptSet = 1000,
    OptOutput = 'o',
    OptFormat = 1001,
    OptSeconds,
    OptGreeting,
    OptScale,
    OptFrom,
    OptJobs,
    OptRows,
    OptCols,
    OptQuiet
};

struct OptionRow {
    const char* name;
    int key;
    bool repeatable;
    std::string_view verbs;  // the verbs that take it, space-separated
};

// One row per option, feeding both the long options handed to getopt_long and the names in
// messages; only set may be given more than once.
const OptionRow optionRows[] = {
    {"set", OptSet, true, "info render trace batch"},
    {"output", OptOutput, false, "render batch"},
    {"format", OptFormat, false, "render batch"},
    {"seconds", OptSeconds, false, "render batch"},
    {"greeting", OptGreeting, false, "info render batch"},
    {"scale", OptScale, false, "render"},
    {"from", OptFrom, false, "info"},
    {"jobs", OptJobs, false, "batch"},
    {"rows", OptRows, false, "trace"},
    {"cols", OptCols, false, "trace"},
    {"quiet", OptQuiet, false, "batch"},
};

bool takes(const OptionRow& row, std::string_view verb) {
    // Splits verbs at spaces and compares whole words, so a verb is never matched inside a longer
    // one; npos from find at the end is clamped to the size.
    for (std::size_t at = 0; at < row.verbs.size();) {
        const std::size_t end = std::min(row.verbs.find(' ', at), row.verbs.size());
        if (row.verbs.substr(at, end - at) == verb) return true;
        at = end + 1;
    }
    return false;
}

std::string spelled(const OptionRow& row) { return row.key == OptOutput ? "-o" : std::string("--") + row.name; }

// The option as the user wrote it, up to any '=': for messages.
std::string asWritten(const char* arg) {
    const std::string a = arg;
    // "--colour=red" gives "--colour".
    return a.substr(0, a.find('='));
}

}  // namespace

Options parseOptions(const std::vector<std::string>& args) {
    if (args.empty()) throw UsageError("no command given; use info, render, trace or batch (see --help)");
    Options o;
    o.verb = args[0];
    if (o.verb != "info" && o.verb != "render" && o.verb != "trace" && o.verb != "batch")
        throw UsageError("unknown command '" + o.verb + "'; use info, render, trace or batch (see --help)");
    const bool batch = o.verb == "batch";

    // The verb's options only, so another verb's is unknown here.
    std::vector<option> longOptions;
    // --quiet alone takes no value; every other option requires one.
    for (const OptionRow& row : optionRows)
        if (takes(row, o.verb))
            longOptions.push_back({row.name, row.key == OptQuiet ? no_argument : required_argument, nullptr, row.key});
    // getopt_long needs the all-null row that ends the list.
    longOptions.push_back({nullptr, 0, nullptr, 0});
    const bool output = o.verb == "render" || batch;
    // ':' first: a missing value is told apart from an unknown option.
    const std::string shortOptions = output ? ":o:" : ":";

    // getopt_long may reorder argv, so it works on writable copies, leaving args untouched. The
    // verb sits where a program name would, so the scan never treats it as an option or operand.
    std::vector<std::string> copies(args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(args.size());

    std::vector<int> seen;
    std::vector<std::string> operands;
    // getopt's own messages are silenced; every error is told by a UsageError below.
    opterr = 0;
    optind = 0;  // a fresh scan, as glibc asks for
    for (;;) {
        const int key = getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
        if (key == -1) break;
        if (key == '?') {
            const std::string unknown =
                optopt ? std::string("-") + static_cast<char>(optopt) : asWritten(argv[optind - 1]);
            throw UsageError("unknown option '" + unknown + "' for " + o.verb + " (see --help)");
        }
        const auto row = std::find_if(std::begin(optionRows), std::end(optionRows),
                                      [&](const OptionRow& r) { return r.key == (key == ':' ? optopt : key); });
        if (key == ':') throw UsageError(spelled(*row) + " needs a value (see --help)");
        // seen holds every key met so far: "--jobs 2 --jobs 4" is refused, while set may repeat.
        if (!row->repeatable && std::find(seen.begin(), seen.end(), key) != seen.end())
            throw UsageError(spelled(*row) + " is given more than once; give it once");
        seen.push_back(key);
        const std::string flag = spelled(*row);
        // optarg is null for --quiet, which takes no value.
        const std::string value = optarg ? optarg : "";
        switch (key) {
        case OptSet: {
            const ParsedSetting p = parseParamSetting(value);
            if (!p.setting) throw UsageError(*p.problem);
            o.settings.push_back(*p.setting);
            break;
        }
        case OptOutput: o.output = value; break;
        case OptFormat: {
            const auto format = formatForExtension(value);
            if (!format) throw UsageError("--format needs " + formatChoices() + ", got '" + value + "'");
            // Stored as the format's own extension, so later lookups with formatForExtension find
            // it.
            o.format = formatInfo(*format).extension;
            o.formatGiven = true;
            break;
        }
        case OptSeconds: o.seconds = parseCount(flag, value, maxAnimationSeconds); break;
        case OptGreeting:
            if (const auto problem = greetingProblem(value)) throw UsageError("bad greeting: " + *problem);
            o.greeting = value;
            break;
        case OptScale: o.scale = parseCount(flag, value, maxScale); break;
        case OptFrom: o.from = value; break;
        case OptJobs: o.jobs = parseCount(flag, value, maxJobs); break;
        case OptRows: o.rows = parseRange(flag, value, scanRowLast); break;
        case OptCols: o.cols = parseRange(flag, value, scanColumnLast); break;
        case OptQuiet: o.quiet = true; break;
        }
    }
    // getopt_long leaves the operands from optind on, having scanned options on both sides of
    // them.
    for (int k = optind; k < argc; ++k) operands.emplace_back(argv[static_cast<std::size_t>(k)]);

    if (operands.size() > 1) {
        if (batch) throw UsageError("more than one FILE given ('" + operands[0] + "' and '" + operands[1] + "')");
        throw UsageError("more than one name given ('" + operands[0] + "' and '" + operands[1] +
                         "'); put a name with spaces in quotes");
    }
    const std::optional<std::string> name = operands.empty() ? std::nullopt : std::optional(operands[0]);
    // batch returns early: its operand is a file, so the name rules are not applied to it.
    if (batch) {
        if (!name) throw UsageError("batch needs a FILE of names (see --help)");
        if (!o.output) throw UsageError("batch needs -o DIR (see --help)");
        if (o.output->empty()) throw UsageError("-o needs a folder name, got an empty one");
        if (*o.output == "-") throw UsageError("batch writes its cards into a folder; -o - is for render");
        o.namesFile = *name;
        // Without --format, o.format keeps its default, so --seconds needs --format naming an
        // animated format.
        if (o.seconds && !formatInfo(*formatForExtension(o.format)).animated)
            throw UsageError("--seconds is for animated cards; add --format webp");
        return o;
    }
    // Only info accepts --from, so only info reaches this.
    if (o.from) {
        if (name) throw UsageError("info takes a NAME or --from CARD, not both");
        return o;
    }
    if (!name) throw UsageError(o.verb + " needs a NAME (see --help)");
    if (const auto problem = nameProblem(*name)) throw UsageError("bad name: " + *problem);
    o.name = *name;
    if (o.verb == "render") {
        if (!o.output) throw UsageError("render needs -o FILE (see --help)");
        if (o.output->empty()) throw UsageError("-o needs a file name, got an empty one");
        const bool toStandardOutput = *o.output == "-";
        // --format wins over the output's extension; "-o -" with neither falls back to PNG, while
        // "-o card" with neither is refused.
        std::optional<ImageFormat> format = o.formatGiven ? formatForExtension(o.format) : formatForPath(*o.output);
        if (!format && toStandardOutput) format = ImageFormat::Png;
        if (!format)
            throw UsageError("cannot tell the format of '" + *o.output + "'; the file name must end in " +
                             formatChoices(".") + ", or give --format");
        o.format = formatInfo(*format).extension;
        if (o.seconds && !formatInfo(*format).animated)
            throw UsageError("--seconds is for animated cards; FILE must end in .webp");
        // The limit applies only to animated output, so --scale 8 still works for a PNG.
        if (formatInfo(*format).animated && o.scale > maxAnimatedScale)
            throw UsageError("--scale " + std::to_string(o.scale) + " is too large for an animated card: at most " +
                             std::to_string(maxAnimatedScale) +
                             ", since every frame is a whole picture of that size (use .png for a print)");
    }
    // trace requires rows; cols stays optional.
    if (o.verb == "trace" && !o.rows) throw UsageError("trace needs --rows A-B (see --help)");
    return o;
}

}  // namespace gc::cli
