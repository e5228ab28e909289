#include "app/cli/name_list.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <unordered_map>

#include "seed/name.h"

namespace gc::cli {

NameList readNameList(std::string_view text) {
    NameList list;
    std::unordered_map<std::string, int> firstLine;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (const auto problem = nameProblem(line)) {
            list.skipped.push_back({number, *problem});
            continue;
        }
        const auto [seen, added] = firstLine.try_emplace(std::string(line), number);
        if (added)
            list.cards.push_back({number, std::string(line)});
        else
            list.repeats.push_back({number, seen->second});
    }
    return list;
}

namespace {

std::string bytesText(std::size_t n) {
    return n % (std::size_t{1} << 20) == 0 ? std::to_string(n >> 20) + " MB" : std::to_string(n) + " bytes";
}

}  // namespace

NamesText readNamesText(int fd, std::size_t maxBytes, std::size_t maxLine) {
    NamesText out;
    std::size_t lineStart = 0;
    int line = 1;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {{}, std::strerror(errno)};
        if (n == 0) return out;
        if (out.text.size() + static_cast<std::size_t>(n) > maxBytes) return {{}, "it holds more than " + bytesText(maxBytes)};
        out.text.append(chunk, static_cast<std::size_t>(n));
        // Every line ended so far, and the one still open.
        for (;;) {
            const std::size_t nl = out.text.find('\n', lineStart);
            const std::size_t length = (nl == std::string::npos ? out.text.size() : nl) - lineStart;
            if (length > maxLine)
                return {{}, "line " + std::to_string(line) + " is longer than " + bytesText(maxLine)};
            if (nl == std::string::npos) break;
            lineStart = nl + 1;
            ++line;
        }
    }
}

}  // namespace gc::cli
