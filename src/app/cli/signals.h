#pragma once
// How the tool ends on SIGINT, SIGTERM and SIGHUP. The signals are taken by
// a thread of their own rather than a handler, so that ending is ordinary
// code: it removes every temporary file still being written (a part file
// never remains) and then ends the program by the same signal. A batch asks
// for a gentler first signal: it only stops new cards, and the cards being
// painted are written whole.

namespace gc::cli {

// Call first in main, before any other thread starts: the threads started
// later inherit the blocked signals. SIGPIPE is ignored, so a closed pipe is
// a failed write the tool reports rather than a silent death.
void watchSignals();

// From now on the first signal only asks to stop; a second ends the program.
void stopGentlyOnFirstSignal();

// Whether a signal asked to stop.
bool stopRequested();

}  // namespace gc::cli
