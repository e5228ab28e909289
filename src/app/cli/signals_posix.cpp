#include "app/cli/signals.h"

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "output/image_file.h"

namespace gc::cli {

namespace {

std::atomic<bool> gentle{false};
std::atomic<bool> stopAsked{false};

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, s);
    return set;
}

[[noreturn]] void endBy(int signal) {
    removePartFilesForGood();
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // not reached: the signal's default action ends the program
}

}  // namespace

void watchSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    try {
        std::thread([set] {
            for (;;) {
                int signal = 0;
                if (sigwait(&set, &signal) != 0) continue;
                if (gentle && !stopAsked.exchange(true)) continue;
                endBy(signal);
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare (a tight memory limit): the signals keep their
        // default action, which the program cannot clean up after.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

void stopGentlyOnFirstSignal() { gentle = true; }

bool stopRequested() { return stopAsked; }

}  // namespace gc::cli
