#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <ostream>
#include <thread>
#include <unistd.h>

#include "app/animation.h"
#include "app/card_order.h"
#include "app/cli/commands.h"
#include "app/cli/name_list.h"
#include "app/cli/progress.h"
#include "app/cli/report.h"
#include "runtime/core_count.h"

namespace gc::cli {

namespace {

struct Finished {
    std::size_t card;
    std::string problem;  // empty when the file was written
};

// Finished cards go from the workers to the thread that reports them, so that
// all output comes from one thread and lines never interleave.
class FinishedQueue {
public:
    explicit FinishedQueue(int workers) : working_(workers) {}
    void push(Finished f) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(f));
        }
        ready_.notify_one();
    }
    void workerDone() {
        {
            std::lock_guard lock(mutex_);
            --working_;
        }
        ready_.notify_one();
    }
    // Waits for the next card; nullopt once every worker has stopped.
    std::optional<Finished> pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !queue_.empty() || working_ == 0; });
        if (queue_.empty()) return std::nullopt;
        Finished f = std::move(queue_.front());
        queue_.pop_front();
        return f;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Finished> queue_;
    int working_;
};

// Ctrl-C or a polite kill lets the cards being painted finish and be written
// whole, and starts no more: the folder never keeps a half-written temporary
// file. A second signal ends the program at once.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void onInterrupt(int) { interrupted = true; }

class InterruptGuard {
public:
    InterruptGuard() {
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        for (std::size_t k = 0; k < std::size(caught); ++k) sigaction(caught[k], &action, &previous_[k]);
    }
    ~InterruptGuard() {
        for (std::size_t k = 0; k < std::size(caught); ++k) sigaction(caught[k], &previous_[k], nullptr);
    }

private:
    static constexpr int caught[] = {SIGINT, SIGTERM};
    struct sigaction previous_[std::size(caught)] {};
};

// The names file's text, or why it cannot be read.
NamesText readNamesFile(const std::string& file) {
    if (file == "-") return readNamesText(STDIN_FILENO);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, std::strerror(errno)};
    NamesText text = readNamesText(fd);
    ::close(fd);
    return text;
}

std::string paintAndWrite(const std::string& name, const Options& o, const std::string& path, ImageFormat format) {
    // The workers already keep every core busy with whole cards.
    const CardOrder order{name, o.greeting, o.settings, 1, format, o.seconds.value_or(defaultAnimationSeconds), 1};
    return writeCard(order, path);
}

std::string plural(std::size_t n, const std::string& noun) {
    return std::to_string(n) + ' ' + noun + (n == 1 ? "" : "s");
}

}  // namespace

int runBatch(const Options& o, std::ostream& err, bool terminal) {
    const std::string source = o.namesFile == "-" ? "standard input" : o.namesFile;
    const NamesText text = readNamesFile(o.namesFile);
    if (!text.problem.empty()) {
        report(err, "cannot read " + (o.namesFile == "-" ? source : "'" + source + "'") + ": " + text.problem);
        return 2;
    }
    const NameList list = readNameList(text.text);
    const std::string& dir = *o.output;

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        report(err, "cannot make the folder '" + dir + "': " + (ec ? ec.message() : "not a folder"));
        return 1;
    }

    std::vector<std::string> paths;
    for (const BatchName& c : list.cards)
        paths.push_back((std::filesystem::path(dir) / cardFileName(c.name, o.format)).string());
    const ImageFormat format = *formatForExtension(o.format);

    BatchProgress progress(err, terminal, static_cast<int>(list.cards.size()));
    for (const SkippedLine& s : list.skipped)
        progress.message("greetcard-cli: " + source + " line " + std::to_string(s.line) + ": " + s.problem + "; skipped");
    for (const RepeatedName& r : list.repeats)
        progress.message("greetcard-cli: " + source + " line " + std::to_string(r.line) + " repeats the name of line " +
                         std::to_string(r.firstLine) + "; its card is written once");

    // A worker holds a card's picture and strokes (some 12 MB); more workers
    // than cores paint no faster and only add to that.
    const int jobs = std::min({o.jobs ? o.jobs : coreCount(), coreCount(), static_cast<int>(list.cards.size())});
    FinishedQueue finished(jobs);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k; !interrupted && (k = next++) < list.cards.size();)
            finished.push({k, paintAndWrite(list.cards[k].name, o, paths[k], format)});
        finished.workerDone();
    };
    const InterruptGuard interruptible;
    std::vector<std::jthread> workers;
    for (int w = 0; w < jobs; ++w) workers.emplace_back(work);

    int failed = 0;
    std::size_t done = 0;
    while (const auto f = finished.pop()) {
        ++done;
        if (f->problem.empty()) {
            progress.cardWritten(paths[f->card]);
        } else {
            ++failed;
            progress.cardFailed("greetcard-cli: cannot write '" + paths[f->card] + "': " + f->problem);
        }
    }
    progress.finish();
    const std::size_t written = done - static_cast<std::size_t>(failed);
    if (done < list.cards.size()) {
        report(err, "interrupted; " + std::to_string(written) + " of " + std::to_string(list.cards.size()) +
                        " cards written to '" + dir + "'");
        return 1;
    }
    std::string summary = plural(written, "card") + " written to '" + dir + "'";
    if (failed) summary += ", " + std::to_string(failed) + " could not be written";
    if (!list.skipped.empty()) summary += ", " + plural(list.skipped.size(), "line") + " skipped";
    report(err, summary);
    return failed || !list.skipped.empty() ? 1 : 0;
}

}  // namespace gc::cli
