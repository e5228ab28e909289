// greetcard-cli: the card engine without a window.
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <ostream>
#include <stdexcept>
#include <unistd.h>

#include "app/cli/checked_output.h"
#include "app/cli/commands.h"
#include "app/cli/report.h"
#include "app/headless.h"
#include "app/version.h"

namespace {

// A standard stream the tool was started without keeps its number: a file
// the tool opens would otherwise get it, and the names read from
// "standard input" or the CSV written to "standard output" would be another
// file's. In its place is a descriptor that fails every read (for 0) or
// write (for 1 and 2), as the closed stream did.
void holdClosedStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY));
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

// Runs a command that writes its answer on standard output; a write that
// fails (a full disk, a closed stream) makes it fail with the reason.
template <typename Command>
int answering(Command command) {
    gc::cli::CheckedOutput checked(STDOUT_FILENO);
    std::ostream out(&checked);
    const int status = command(out);
    if (const std::string why = checked.finish(); !why.empty()) {
        gc::cli::report(std::cerr, "cannot write the output: " + why);
        return status ? status : 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace gc::cli;
    holdClosedStandardStreams();
    std::vector<std::string> args(argv + 1, argv + argc);
    // Asking for help or the version wins wherever it stands.
    for (const std::string& a : args) {
        if (a == "--version")
            return answering([](std::ostream& out) { return out << "greetcard-cli " << gc::version << '\n', 0; });
        if (a == "--help" || a == "-h") return answering([](std::ostream& out) { return out << usageText, 0; });
    }
    Options options;
    try {
        options = parseOptions(args);
    } catch (const UsageError& e) {
        report(std::cerr, e.what());
        return 2;
    }
    // A picture name from a date that cannot be written would be nonsense.
    if (const auto date = gc::readSourceDate(std::getenv("SOURCE_DATE_EPOCH")); !date.problem.empty()) {
        report(std::cerr, date.problem);
        return 2;
    }
    if (options.verb == "info") return answering([&](std::ostream& out) { return runInfo(options, out, std::cerr); });
    if (options.verb == "trace") return answering([&](std::ostream& out) { return runTrace(options, out); });
    if (options.verb == "batch") return runBatch(options, std::cerr, isatty(STDERR_FILENO) != 0);
    return runRender(options, std::cerr);
}
