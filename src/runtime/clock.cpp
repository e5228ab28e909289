/*
 * Formats the current local time as text: month-day-year for the date, 24-hour
 * hours:minutes:seconds for the time.
 */
#include "runtime/clock.h"

#include <ctime>

#include "runtime/os.h"

namespace gc {

namespace {
std::string localText(const char* format) {
    const std::time_t now = std::time(nullptr);
    const std::tm parts = localTime(now);
    char buf[32];
    // When the text does not fit buf, strftime returns 0, so the string comes back empty.
    const std::size_t n = std::strftime(buf, sizeof buf, format, &parts);
    return std::string(buf, n);
}
}  // namespace

std::string SystemClock::dateText() { return localText("%m-%d-%Y"); }
std::string SystemClock::timeText() { return localText("%H:%M:%S"); }

}  // namespace gc
