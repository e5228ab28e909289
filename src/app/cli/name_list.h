#pragma once
// The names a batch file asks for. The whole file is examined before any card
// is painted, so every bad line is reported at once and no card is painted
// twice.
#include <string>
#include <string_view>
#include <vector>

namespace gc::cli {

struct BatchName {
    int line;  // 1-based, the first line that asks for the name
    std::string name;
};

struct SkippedLine {
    int line;
    std::string problem;  // why the name rules reject it, in one line
};

struct RepeatedName {
    int line;
    int firstLine;
};

struct NameList {
    std::vector<BatchName> cards;  // in file order, each name once
    std::vector<SkippedLine> skipped;
    std::vector<RepeatedName> repeats;
};

// One name a line. A final newline ends the last line rather than starting an
// empty one; an empty line anywhere else is the empty name. A CR before the
// newline is dropped, so files saved with CR LF endings read the same.
NameList readNameList(std::string_view text);

// A names file is read whole before any card is painted, so it is bounded:
// no name comes near a line of this length, and a file of this size already
// asks for millions of cards. Past either bound the file is refused, which
// also stops an endless source such as a device.
inline constexpr std::size_t maxNamesFileBytes = std::size_t{100} << 20;
inline constexpr std::size_t maxNamesLineBytes = 4096;

// The text of a names file from an open descriptor (a file, a pipe or
// standard input), or why it cannot be read.
struct NamesText {
    std::string text;
    std::string problem;  // empty when the text is whole
};
NamesText readNamesText(int fd, std::size_t maxBytes = maxNamesFileBytes, std::size_t maxLine = maxNamesLineBytes);

}  // namespace gc::cli
