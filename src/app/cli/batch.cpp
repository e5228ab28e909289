#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <thread>
#include <unistd.h>

#include "app/animation.h"
#include "app/card_order.h"
#include "app/cli/commands.h"
#include "app/cli/name_list.h"
#include "app/cli/progress.h"
#include "app/cli/report.h"
#include "app/cli/signals.h"
#include "runtime/core_count.h"
#include "runtime/os_files.h"

namespace gc::cli {

namespace {

// What a worker hands to the thread that reports: a card written or not, or
// a line of its own (a repeated name met while taking the next one).
struct Finished {
    std::string path;     // empty for a message
    Problem problem;      // none when the card was written
    std::string message;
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

// Closes a descriptor at the end of the batch.
struct Closing {
    int fd;
    ~Closing() {
        if (fd >= 0) ::close(fd);
    }
};

Problem paintAndWrite(const std::string& name, const Options& o, const std::string& path, ImageFormat format) {
    // The workers already keep every core busy with whole cards.
    const CardOrder order{name, o.greeting, o.settings, 1, format, o.seconds.value_or(defaultAnimationSeconds), 1};
    return writeCard(order, path, AtLink::Refuse);
}

std::string plural(std::size_t n, const std::string& noun) {
    return std::to_string(n) + ' ' + noun + (n == 1 ? "" : "s");
}

// Makes the output folder, or says why it cannot be one.
std::string makeFolder(const std::string& dir) {
    if (files::lookAt(dir).kind == files::Kind::Link && files::lookThrough(dir).kind == files::Kind::Missing)
        return files::linkToNothing;
    const std::filesystem::path native = files::nativePath(dir);
    std::error_code ec;
    std::filesystem::create_directories(native, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_directory(native, ec)) return "not a folder";
    return {};
}

}  // namespace

int runBatch(const Options& o, std::ostream& err, bool terminal) {
    const std::string source = o.namesFile == "-" ? "standard input" : o.namesFile;
    const auto cannotRead = [&](const std::string& why) {
        report(err, "cannot read " + (o.namesFile == "-" ? source : "'" + source + "'") + ": " + why);
        return 2;
    };
    const NamesSource names = openNames(o.namesFile);
    if (names.fd < 0) return cannotRead(names.problem);
    const Closing closing{names.fd};
    const NamesCheck check = checkNames(names.fd, names.start);
    if (!check.problem.empty()) return cannotRead(check.problem);

    const std::string& dir = *o.output;
    if (const std::string why = makeFolder(dir); !why.empty()) {
        report(err, "cannot make the folder '" + dir + "': " + why);
        return 1;
    }
    const std::string folder = dir.ends_with('/') ? dir : dir + '/';
    const ImageFormat format = *formatForExtension(o.format);

    BatchProgress progress(err, terminal && !o.quiet, check.names, o.quiet);
    for (const SkippedLine& s : check.shown)
        progress.message("greetcard-cli: " + source + " line " + std::to_string(s.line) + ": " + s.problem +
                         "; skipped");
    if (check.skipped > static_cast<int>(check.shown.size()))
        progress.message("greetcard-cli: " + source + ": " +
                         std::to_string(check.skipped - static_cast<int>(check.shown.size())) +
                         " more lines break the name rules; skipped, not shown");

    // A worker holds a card's picture and strokes (some 12 MB); more workers
    // than cores paint no faster and only add to that.
    const int jobs = std::max(1, std::min({o.jobs ? o.jobs : coreCount(), coreCount(), check.names}));
    FinishedQueue finished(jobs);
    std::mutex reading;
    NameStream stream(names.fd, names.start, check.bytes);
    std::atomic<bool> outputLost{false};
    const auto stopping = [&] { return stopRequested() || outputLost; };
    const auto work = [&] {
        while (!stopping()) {
            std::optional<BatchName> next;
            std::vector<RepeatedName> repeats;
            {
                const std::lock_guard lock(reading);
                next = stream.next();
                repeats = stream.takeRepeats();
            }
            for (const RepeatedName& r : repeats)
                finished.push({{},
                               {},
                               "greetcard-cli: " + source + " line " + std::to_string(r.line) +
                                   " repeats the name of line " + std::to_string(r.firstLine) +
                                   "; its card is written once"});
            if (!next) break;
            const std::string path = folder + cardFileName(next->name, o.format);
            finished.push({path, paintAndWrite(next->name, o, path, format), {}});
        }
        finished.workerDone();
    };
    stopGentlyOnFirstSignal();
    std::vector<std::jthread> workers;
    for (int w = 0; w < jobs; ++w) workers.emplace_back(work);

    int failed = 0;
    std::size_t written = 0;
    while (const auto f = finished.pop()) {
        if (!f->message.empty()) {
            progress.message(f->message);
        } else if (!f->problem) {
            ++written;
            progress.cardWritten(f->path);
        } else {
            ++failed;
            progress.cardFailed("greetcard-cli: cannot write '" + f->path + "': " + *f->problem);
        }
        {
            const std::lock_guard lock(reading);
            progress.setTotal(check.names - stream.repeats());
        }
        // Nobody reads what the batch says any more (a pipe closed early):
        // it stops as if interrupted, since it can no longer tell what fails.
        if (!err) outputLost = true;
    }
    workers.clear();
    progress.finish();
    const int repeats = stream.repeats();
    if (repeats > static_cast<int>(linesShown))
        progress.message("greetcard-cli: " + source + ": " + std::to_string(repeats - static_cast<int>(linesShown)) +
                         " more lines repeat a name; not shown");
    const std::size_t cards = static_cast<std::size_t>(check.names - repeats);
    const std::size_t done = written + static_cast<std::size_t>(failed);
    if (stopping() && done < cards) {
        report(err, "interrupted; " + std::to_string(written) + " of " + std::to_string(cards) + " cards written to '" +
                        dir + "'");
        return outputLost ? 1 : 130;
    }
    const bool trouble = failed || check.skipped;
    if (o.quiet && !trouble) return 0;
    std::string summary = plural(written, "card") + " written to '" + dir + "'";
    if (failed) summary += ", " + std::to_string(failed) + " could not be written";
    if (check.skipped) summary += ", " + plural(static_cast<std::size_t>(check.skipped), "line") + " skipped";
    report(err, summary);
    return trouble ? 1 : 0;
}

}  // namespace gc::cli
