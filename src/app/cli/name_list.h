#pragma once
// The names a batch file asks for, read as a stream: the file is examined
// once before any card is painted (its bounds, and which lines break the name
// rules), then read again line by line as the cards are painted. Memory
// stays that of a line and of the names already handed out, whatever the
// file holds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

namespace gc::cli {

// No name comes near a line of this length, and a file of this size already
// asks for millions of cards. Past either bound the file is refused whole,
// which also stops an endless source such as a device.
inline constexpr std::size_t maxNamesFileBytes = std::size_t{100} << 20;
inline constexpr std::size_t maxNamesLineBytes = 4096;
// Bad and repeated lines are told one by one up to this many of each, then
// only counted: a file of a million bad lines is one screen of messages.
inline constexpr std::size_t linesShown = 10;

// A names file as a regular file, positioned where its names start. A
// source that is not a regular file (a pipe, a terminal) is copied to a
// temporary file first, so that it can be read twice.
struct NamesSource {
    int fd = -1;  // owned; -1 on failure
    off_t start = 0;
    std::string problem;
};
NamesSource openNames(const std::string& file, std::size_t maxBytes = maxNamesFileBytes);
// The same from an open descriptor, which it takes over.
NamesSource namesFrom(int fd, bool standardInput, std::size_t maxBytes = maxNamesFileBytes);

struct SkippedLine {
    int line;
    std::string problem;  // why the name rules reject it, in one line
};

// What the first reading found.
struct NamesCheck {
    std::string problem;             // why the file is refused whole; empty when it is not
    std::uint64_t bytes = 0;         // the bytes the second reading reads
    int names = 0;                   // lines that are names, repeats included
    int skipped = 0;                 // lines that are not
    std::vector<SkippedLine> shown;  // the first linesShown of those
};

// One name a line. A final newline ends the last line rather than starting an
// empty one; an empty line anywhere else is the empty name. A CR before the
// newline is dropped, so files saved with CR LF endings read the same, and so
// is a byte order mark at the start of the file.
NamesCheck checkNames(int fd, off_t start, std::size_t maxBytes = maxNamesFileBytes,
                      std::size_t maxLine = maxNamesLineBytes);

struct BatchName {
    int line;  // 1-based, the first line that asks for the name
    std::string name;
};

struct RepeatedName {
    int line;
    int firstLine;
};

// The second reading: each name once, in file order, the lines that are not
// names passed over. Not thread-safe; the batch calls it under its lock.
class NameStream {
public:
    NameStream(int fd, off_t start, std::uint64_t bytes);
    // The next name not handed out before; nullopt at the end.
    std::optional<BatchName> next();
    // The repeats met by the calls since the last take, the first
    // linesShown of the file only; repeats() counts them all.
    std::vector<RepeatedName> takeRepeats();
    int repeats() const { return repeats_; }

private:
    bool nextLine(std::string_view& line);

    int fd_;
    std::uint64_t left_;
    std::string buffer_;
    std::size_t at_ = 0;
    int line_ = 0;
    int repeats_ = 0;
    std::vector<RepeatedName> newRepeats_;
    std::unordered_map<std::string, int> handedOut_;
};

}  // namespace gc::cli
