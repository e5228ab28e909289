// greetcard-web: the card engine behind an HTTP service.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "app/headless.h"
#include "app/version.h"
#include "app/web/options.h"
#include "app/web/server.h"
#include "runtime/core_count.h"
#include "runtime/utf8.h"

namespace {

// One line on standard error; what it echoes of the command line cannot act
// on a terminal.
void report(const std::string& message) {
    std::cerr << "greetcard-web: " << gc::printableText(message) << std::endl;
}

// A stop that has not finished by then leaves anyway: a service manager
// expects a polite stop to be quick.
constexpr auto stopDeadline = std::chrono::milliseconds(4500);

}  // namespace

int main(int argc, char** argv) {
    using namespace gc::web;
    WebOptions options;
    try {
        options = parseWebOptions(std::vector<std::string>(argv + 1, argv + argc));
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
    if (const auto date = gc::readSourceDate(std::getenv("SOURCE_DATE_EPOCH")); !date.problem.empty()) {
        report(date.problem);
        return 2;
    }

    // The signals are taken by one thread that waits for them; every thread
    // started from here on inherits the mask. A client that goes away while
    // it is being answered is the library's error to see, not a signal.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ServerConfig config;
    config.bind = options.bind;
    config.port = options.port;
    config.jobs = options.jobs > 0 ? options.jobs : gc::coreCount();
    WebServer server(config);
    if (const std::string problem = server.bind(); !problem.empty()) {
        report(problem);
        return 1;
    }

    std::atomic<bool> signalled{false};
    std::thread waiter([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        signalled = true;
        server.stop();
        std::this_thread::sleep_for(stopDeadline);
        report("requests still in progress after the stop; leaving");
        std::_Exit(0);
    });
    waiter.detach();

    std::cout << "listening on " << server.url() << std::endl;
    server.run();
    return signalled ? 0 : 1;
}
