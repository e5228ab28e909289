/*
 * Reads a names file twice within fixed bounds. openNames and namesFrom turn a path, standard
 * input or a descriptor into a regular file and a start offset, copying a pipe or terminal into a
 * temporary file first. checkNames reads it once through LineReader, refusing it whole past either
 * bound and counting names and bad lines. Its bytes figure then bounds NameStream, which hands out
 * each distinct name once and numbers lines the same way.
 */
#include "app/cli/name_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "runtime/os_files.h"
#include "seed/name.h"

namespace gc::cli {

namespace {

// Whole mebibytes read as MB, anything else in bytes: 100 << 20 gives "100 MB", 4096 gives "4096
// bytes".
std::string bytesText(std::size_t n) {
    return n % (std::size_t{1} << 20) == 0 ? std::to_string(n >> 20) + " MB" : std::to_string(n) + " bytes";
}

// Whether a line is a name: the name rules, without building the message
// that tells why not, since most lines of a bad file are only counted.
bool isName(std::string_view line) {
    // An empty line passes, since all_of over no characters is true; that is the empty name.
    return line.size() <= static_cast<std::size_t>(maxNameLength) &&
           std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || (c >= 'a' && c <= 'z'); });
}

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// The lines of a file, read in chunks from where it is positioned and never
// past `limit` bytes; a line longer than maxLine is refused unread.
class LineReader {
public:
    // left_ starts at the limit and falls with each read, so no read asks for more than the bytes
    // still allowed.
    LineReader(int fd, std::uint64_t limit, std::size_t maxLine) : fd_(fd), left_(limit), maxLine_(maxLine) {}

    enum Result { Line, End, Failed };
    // Returns Line with the next line's text, End once nothing is left, or Failed with problem
    // set. started records that a byte of this line was seen, so data after the last newline still
    // makes a line while a final newline adds no empty one.
    Result next(std::string& line) {
        line.clear();
        bool started = false;
        for (;;) {
            if (at_ == size_) {
                if (eof_ || left_ == 0) return started ? finish(line) : End;
                // ::read names the system call, which the member read would hide inside the class.
                const ssize_t n =
                    ::read(fd_, chunk_, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk_, left_)));
                if (n < 0 && errno == EINTR) continue;
                if (n < 0) {
                    problem = std::strerror(errno);
                    return Failed;
                }
                eof_ = n == 0;
                at_ = 0;
                size_ = static_cast<std::size_t>(n);
                left_ -= static_cast<std::uint64_t>(n);
                read += static_cast<std::uint64_t>(n);
                continue;
            }
            started = true;
            const char* begin = chunk_ + at_;
            const char* newline = static_cast<const char*>(std::memchr(begin, '\n', size_ - at_));
            const std::size_t taken = static_cast<std::size_t>((newline ? newline : chunk_ + size_) - begin);
            // Checked before appending, on raw bytes, a CR or the first line's mark included; the
            // line being read is number + 1.
            if (line.size() + taken > maxLine_) {
                problem = "line " + std::to_string(number + 1) + " is longer than " + bytesText(maxLine_);
                return Failed;
            }
            line.append(begin, taken);
            at_ += taken;
            if (newline) {
                ++at_;
                return finish(line);
            }
        }
    }

    std::uint64_t read = 0;  // bytes read so far
    int number = 0;          // of the last line given
    std::string problem;

private:
    Result finish(std::string& line) {
        ++number;
        if (number == 1 && line.starts_with(byteOrderMark)) line.erase(0, byteOrderMark.size());
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return Line;
    }

    int fd_;
    std::uint64_t left_;
    std::size_t maxLine_;
    char chunk_[1 << 16];
    std::size_t at_ = 0, size_ = 0;
    bool eof_ = false;
};

// Copies a source that cannot be read twice into an unnamed temporary file.
NamesSource spooled(int from, std::size_t maxBytes) {
    // The duplicate descriptor keeps the temporary file open after the stream is closed, so the
    // copy is used like any other source.
    std::FILE* spool = std::tmpfile();
    if (!spool) return {-1, 0, std::string("no temporary file for the names: ") + std::strerror(errno)};
    const int to = ::dup(::fileno(spool));
    std::fclose(spool);
    if (to < 0) return {-1, 0, std::strerror(errno)};
    char chunk[1 << 16];
    std::size_t total = 0;
    for (;;) {
        const ssize_t n = ::read(from, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        std::string problem;
        // Checked before writing, so a source one byte past maxBytes is refused and an endless one
        // stops at the bound.
        if (n < 0)
            problem = std::strerror(errno);
        else if (total + static_cast<std::size_t>(n) > maxBytes)
            problem = "it holds more than " + bytesText(maxBytes);
        else if (n > 0)
            if (const std::string why = files::writeAll(to, chunk, static_cast<std::size_t>(n)); !why.empty())
                problem = "no room for a copy of the names: " + why;
        if (!problem.empty()) {
            ::close(to);
            return {-1, 0, problem};
        }
        // Start 0 is the copy's first byte; checkNames seeks there, since this descriptor is left
        // at the end of what it wrote.
        if (n == 0) return {to, 0, {}};
        total += static_cast<std::size_t>(n);
    }
}

}  // namespace

NamesSource openNames(const std::string& file, std::size_t maxBytes) {
    const bool standardInput = file == "-";
    std::string problem;
    // Standard input is duplicated, so closing the returned descriptor later leaves descriptor 0
    // open.
    const int fd = standardInput ? ::dup(0) : files::openForReading(file, problem);
    if (fd < 0) return {-1, 0, standardInput ? std::strerror(errno) : problem};
    return namesFrom(fd, standardInput, maxBytes);
}

NamesSource namesFrom(int fd, bool standardInput, std::size_t maxBytes) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return {-1, 0, std::strerror(error)};
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        return {-1, 0, std::strerror(EISDIR)};
    }
    if (S_ISREG(st.st_mode)) {
        // Standard input redirected from a file may already be past its start; names begin there.
        // A failed lseek gives -1, taken as 0.
        const off_t start = standardInput ? std::max<off_t>(0, ::lseek(fd, 0, SEEK_CUR)) : 0;
        return {fd, start, {}};
    }
    NamesSource copy = spooled(fd, maxBytes);
    ::close(fd);
    return copy;
}

NamesCheck checkNames(int fd, off_t start, std::size_t maxBytes, std::size_t maxLine) {
    NamesCheck check;
    if (::lseek(fd, start, SEEK_SET) < 0) {
        check.problem = std::strerror(errno);
        return check;
    }
    // One byte past the bound tells a file that holds more.
    LineReader lines(fd, std::uint64_t{maxBytes} + 1, maxLine);
    std::string line;
    for (;;) {
        const LineReader::Result got = lines.next(line);
        // Tested before the result: the one extra byte allowed may end a line or cause a failure,
        // and the file is refused for its size either way.
        if (lines.read > maxBytes) {
            check.problem = "it holds more than " + bytesText(maxBytes);
            return check;
        }
        if (got == LineReader::Failed) {
            check.problem = lines.problem;
            return check;
        }
        if (got == LineReader::End) break;
        if (isName(line)) {
            ++check.names;
            continue;
        }
        ++check.skipped;
        // Only the first linesShown bad lines keep a message; the rest are only counted in
        // skipped.
        if (check.shown.size() < linesShown) check.shown.push_back({lines.number, *nameProblem(line)});
    }
    // At most maxBytes here; NameStream reads exactly this many.
    check.bytes = lines.read;
    return check;
}

NameStream::NameStream(int fd, off_t start, std::uint64_t bytes) : fd_(fd), left_(bytes) {
    if (::lseek(fd, start, SEEK_SET) < 0) left_ = 0;
}

std::optional<BatchName> NameStream::next() {
    // The lines were measured by the first reading; a file changed since is
    // still read within the bounds.
    std::string_view line;
    while (nextLine(line)) {
        if (!isName(line)) continue;
        // The key is copied because line points into buffer_, which the next read changes. Lines
        // ana, bo, ana give ana (1), bo (2), then a repeat {3, 1}.
        const auto [seen, added] = handedOut_.try_emplace(std::string(line), line_);
        if (added) return BatchName{line_, std::string(line)};
        // repeats_ counts every repeat, but only the file's first linesShown repeats are ever
        // recorded, whatever takeRepeats has collected.
        if (++repeats_ <= static_cast<int>(linesShown)) newRepeats_.push_back({line_, seen->second});
    }
    return std::nullopt;
}

bool NameStream::nextLine(std::string_view& line) {
    static_assert(maxNamesLineBytes < (1 << 16));
    for (;;) {
        const std::size_t newline = buffer_.find('\n', at_);
        if (newline == std::string::npos && left_ > 0) {
            // Keep the open line and read on.
            buffer_.erase(0, at_);
            at_ = 0;
            char chunk[1 << 16];
            const ssize_t n =
                ::read(fd_, chunk, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, left_)));
            if (n < 0 && errno == EINTR) continue;
            // An error is treated like the end of the file: no more reads, and what is buffered is
            // still given out.
            if (n <= 0) {
                left_ = 0;
                continue;
            }
            left_ -= static_cast<std::uint64_t>(n);
            buffer_.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (newline == std::string::npos && at_ == buffer_.size()) return false;
        const std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
        line = std::string_view(buffer_).substr(at_, end - at_);
        at_ = newline == std::string::npos ? buffer_.size() : newline + 1;
        ++line_;
        if (line_ == 1 && line.starts_with(byteOrderMark)) line.remove_prefix(byteOrderMark.size());
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }
}

std::vector<RepeatedName> NameStream::takeRepeats() { return std::exchange(newRepeats_, {}); }

}  // namespace gc::cli
