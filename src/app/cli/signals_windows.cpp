// Ctrl+C, Ctrl+Break and the console closing on Windows, which has no
// signals: the system calls the handler on a thread of its own, which is
// where the POSIX build takes its signals too.
#include <windows.h>

#include <atomic>

#include "app/cli/signals.h"
#include "output/image_file.h"
#include "runtime/os_files.h"

namespace gc::cli {

namespace {

std::atomic<bool> gentle{false};
std::atomic<bool> stopAsked{false};

BOOL WINAPI onConsoleEvent(DWORD) {
    if (gentle && !stopAsked.exchange(true)) return TRUE;
    removePartFilesForGood();
    // The status a program ended by Ctrl+C has on Windows.
    files::exitNow(static_cast<int>(STATUS_CONTROL_C_EXIT));
}

}  // namespace

void watchSignals() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void stopGentlyOnFirstSignal() { gentle = true; }

bool stopRequested() { return stopAsked; }

}  // namespace gc::cli
