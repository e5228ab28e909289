#pragma once
// Reading the text notes of a PNG file exactly as they were written, without
// decoding the picture. Only the chunk headers are walked, so the work is
// bounded by the file's real size whatever its chunks claim, and a note is
// never larger than maxNoteBytes, however it is compressed.
#include "runtime/problem.h"
#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gc {

// Keyword and text (UTF-8), in file order.
using ImageNotes = std::vector<std::pair<std::string, std::string>>;

// Far more than any note a card carries (the longest, the parameters, is
// about 200 bytes), far less than anything that could hurt.
inline constexpr std::size_t maxNoteBytes = 4096;

inline constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";

struct PngNotes {
    ImageNotes notes;     // the wanted notes met before the problem, if any
    Problem problem;      // none when the file was walked to its end chunk
};

// Reads the tEXt, zTXt and iTXt chunks whose keywords are in `wanted` from a
// PNG file positioned at its start (signature included); every other chunk
// is stepped over unread. `in` must be able to seek (a file or a string
// stream), and is read in binary. The walk stops at the
// second note of a keyword, with both copies in `notes` and no problem, so
// at most one note a keyword and one more is ever unpacked.
PngNotes readPngNotes(std::istream& in, std::span<const std::string_view> wanted);

}  // namespace gc
