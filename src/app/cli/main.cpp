// greetcard-cli: the card engine without a window.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "app/cli/checked_output.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/cli/signals.h"
#include "app/cli/usage.h"
#include "app/headless.h"
#include "app/version.h"
#include "output/caption_width.h"
#include "output/image_file.h"
#include "runtime/os_files.h"

namespace {

// Runs a command that writes its answer on standard output; a write that
// fails (a full disk, a closed stream) makes it fail with the reason.
template <typename Command>
int answering(Command command) {
    gc::cli::CheckedOutput checked(1);
    std::ostream out(&checked);
    const int status = command(out);
    if (const std::string why = checked.finish(); !why.empty()) {
        gc::cli::report(std::cerr, "cannot write the output: " + why);
        return status ? status : 1;
    }
    return status;
}

// The progress bar redraws its line with escape codes: only on a terminal
// that understands them.
bool escapeCodesShow() {
    const char* term = std::getenv("TERM");
    return gc::files::isTerminal(2) && !(term && std::strcmp(term, "dumb") == 0);
}

// Memory that runs out on a thread of the picture pass or of an encoder
// cannot be caught on the way back to main: it ends the program here, as
// one line and status 1, with no part file left.
std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void onTerminate() {
    bool memory = false;
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            memory = true;
        } catch (...) {
        }
    }
    if (!memory) {
        if (previousTerminate) previousTerminate();
        std::abort();
    }
    gc::removePartFilesForGood();
    static constexpr char line[] = "greetcard-cli: not enough memory\n";
    gc::files::writeAll(2, line, sizeof line - 1);
    gc::files::exitNow(1);
}

int run(const gc::cli::Options& options) {
    using namespace gc::cli;
    if (options.greeting)
        if (const auto problem = gc::greetingFitProblem(*options.greeting)) {
            report(std::cerr, "bad greeting: " + *problem);
            return 2;
        }
    if (options.verb == "info") return answering([&](std::ostream& out) { return runInfo(options, out, std::cerr); });
    if (options.verb == "trace") return answering([&](std::ostream& out) { return runTrace(options, out); });
    if (options.verb == "batch") return runBatch(options, std::cerr, escapeCodesShow());
    return runRender(options, std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace gc::cli;
    // Before any thread starts, so that every thread leaves the signals to
    // the one that handles them.
    watchSignals();
    previousTerminate = std::set_terminate(onTerminate);
    // A standard stream the tool was started without keeps its number: a
    // file the tool opens would otherwise get it, and the names read from
    // "standard input" or the CSV written to "standard output" would be
    // another file's.
    gc::files::prepareStandardStreams();
    std::vector<std::string> args = gc::files::programArguments(argc, argv);
    // Asking for help or the version wins wherever it stands before "--":
    // after a verb, that verb's own usage.
    for (const std::string& a : args) {
        if (a == "--") break;
        if (a == "--version")
            return answering([](std::ostream& out) { return out << "greetcard-cli " << gc::version << '\n', 0; });
        if (a == "--help" || a == "-h") {
            const auto own = args.empty() ? std::nullopt : verbUsageText(args[0]);
            return answering([&](std::ostream& out) { return out << own.value_or(usageText()), 0; });
        }
    }
    Options options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& e) {
        report(std::cerr, e.what());
        return 2;
    }
    // A picture name from a date that cannot be written would be nonsense.
    if (const auto date = gc::readSourceDate(std::getenv("SOURCE_DATE_EPOCH")); date.problem) {
        report(std::cerr, *date.problem);
        return 2;
    }
    try {
        return run(options);
    } catch (const std::bad_alloc&) {
        report(std::cerr, gc::noMemory);
        return 1;
    } catch (const std::system_error& e) {
        // A thread that cannot start for want of memory.
        report(std::cerr, e.code() == std::errc::resource_unavailable_try_again ? gc::noMemory : e.what());
        return 1;
    }
}
