// greetcard-web: the card engine behind an HTTP service.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "app/headless.h"
#include "app/version.h"
#include "app/web/access_log.h"
#include "app/web/options.h"
#include "app/web/page.h"
#include "app/web/server.h"
#include "runtime/core_count.h"
#include "runtime/utf8.h"

namespace {

// One line on standard error; what it echoes of the command line cannot act
// on a terminal.
void report(const std::string& message) {
    std::cerr << "greetcard-web: " << gc::printableText(message) << std::endl;
}

// One line of the log on standard output, whole: lines from the network
// threads never interleave.
void logLine(const std::string& line) {
    static std::mutex mutex;
    const std::string text = line + '\n';
    std::lock_guard lock(mutex);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere to log to: serving goes on
        done += static_cast<std::size_t>(n);
    }
}

// A stop that has not finished by then leaves anyway: a service manager
// expects a polite stop to be quick.
constexpr auto stopDeadline = std::chrono::milliseconds(4500);

}  // namespace

int main(int argc, char** argv) {
    using namespace gc::web;
    WebOptions options;
    try {
        options = parseWebOptions(std::vector<std::string>(argv + 1, argv + argc),
                                  [](const char* variable) { return std::getenv(variable); });
    } catch (const UsageError& e) {
        report(e.what());
        return 2;
    }
    if (options.help) {
        std::cout << webUsageText;
        return 0;
    }
    if (options.version) {
        std::cout << "greetcard-web " << gc::version << '\n';
        return 0;
    }
    // Every card would fail on a date it cannot use: better not to start.
    if (const auto date = gc::readSourceDate(std::getenv("SOURCE_DATE_EPOCH")); date.problem) {
        report(*date.problem);
        return 2;
    }

    // The signals are taken by one thread that waits for them; every thread
    // started from here on inherits the mask. A client that goes away while
    // it is being answered is the library's error to see, not a signal.
    // SIGHUP asks a service to reopen its log files; this one writes only to
    // standard output, so it is noted and ignored rather than fatal.
    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGINT);
    sigaddset(&handled, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &handled, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ServerConfig config;
    config.bind = options.bind;
    config.port = options.port;
    config.publicUrl = options.publicUrl;
    config.jobs = options.jobs > 0 ? options.jobs : gc::coreCount();
    config.log = logLine;
    WebServer server(config);
    if (const std::string problem = server.bind(); !problem.empty()) {
        report(problem);
        return 1;
    }

    std::atomic<bool> signalled{false};
    std::thread waiter([&] {
        for (int sig = 0; sigwait(&handled, &sig) == 0 && sig == SIGHUP;)
            logLine(gc::web::eventLine("SIGHUP received and ignored: the log is standard output, nothing to reopen",
                                       std::chrono::system_clock::now()));
        signalled = true;
        server.stop();
        std::this_thread::sleep_for(stopDeadline);
        report("requests still in progress after the stop; leaving");
        std::_Exit(0);
    });
    waiter.detach();

    // The page's files are made (the module unpacked, everything compressed
    // for gzip clients) before the first visitor, not while one waits.
    gc::web::allAssets();
    std::cout << "listening on " << server.url() << std::endl;
    server.run();
    return signalled ? 0 : 1;
}
