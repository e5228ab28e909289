/*
 * Formats batch progress on standard error. progressLine and durationText build the text, and
 * BatchProgress counts finished cards and either redraws one line in place, prints a line per
 * card, or stays quiet. Messages always get a line of their own.
 */
#include "app/cli/progress.h"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "runtime/utf8.h"

namespace gc::cli {

namespace {

constexpr int barWidth = 20;
// The ANSI erase-to-end-of-line sequence, wiping what a longer earlier line left.
constexpr const char* clearToEnd = "\x1b[K";

}  // namespace

std::string durationText(double seconds) {
    // Rounds up and cuts negatives to 0: 0.2 gives "1 s", and 3725 gives "1 h 02 min", its seconds
    // dropped.
    const long s = std::lround(std::ceil(seconds < 0 ? 0 : seconds));
    char buf[32];
    if (s < 60)
        std::snprintf(buf, sizeof buf, "%ld s", s);
    else if (s < 3600)
        std::snprintf(buf, sizeof buf, "%ld min %02ld s", s / 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld h %02ld min", s / 3600, s % 3600 / 60);
    return buf;
}

std::string progressLine(int done, int total, double seconds) {
    // 12 of 40 fills 6 of the 20 marks; a total of 0 shows a full bar.
    const int filled = total > 0 ? done * barWidth / total : barWidth;
    std::string line = '[' + std::string(static_cast<std::size_t>(filled), '#') +
                       std::string(static_cast<std::size_t>(barWidth - filled), '-') + "]  " +
                       std::to_string(done) + '/' + std::to_string(total);
    if (done > 0 && seconds > 0) {
        // 12 cards in 3.5 s is 3.4 cards/s, so 28 left take 8.17 s, shown as "9 s left".
        const double rate = done / seconds;
        char buf[32];
        std::snprintf(buf, sizeof buf, "  %.1f cards/s", rate);
        line += buf;
        line += done < total ? "  " + durationText((total - done) / rate) + " left"
                             : "  done in " + durationText(seconds);
    }
    return line;
}

BatchProgress::BatchProgress(std::ostream& err, bool terminal, int total, bool quiet)
    : err_(err), terminal_(terminal && !quiet), total_(total), quiet_(quiet) {
    if (terminal_) redraw();
}

void BatchProgress::redraw() {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    err_ << '\r' << progressLine(done_, total_, elapsed.count()) << clearToEnd << std::flush;
    drawn_ = true;
}

void BatchProgress::message(const std::string& line) {
    // The progress line is wiped first so the message does not run into it.
    if (terminal_ && drawn_) err_ << '\r' << clearToEnd;
    err_ << printableText(line) << '\n';
    if (terminal_) redraw();
    else err_ << std::flush;
}

void BatchProgress::cardWritten(const std::string& path) {
    ++done_;
    if (terminal_)
        redraw();
    else if (!quiet_)
        err_ << "written " << printableText(path) << '\n' << std::flush;
}

void BatchProgress::cardFailed(const std::string& why) {
    // A failure counts toward done and is shown even when quiet.
    ++done_;
    message(why);
}

void BatchProgress::finish() {
    if (terminal_ && drawn_) err_ << '\n';
    err_ << std::flush;
}

}  // namespace gc::cli
