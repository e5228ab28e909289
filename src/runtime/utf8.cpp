/*
 * decodeOne is the one decoder; each public function walks the text with it, advancing by the
 * bytes it consumed. A failure is recognised as U+FFFD taking one byte whose value is 0x80 or
 * more, which a genuine U+FFFD in the text (three bytes) never matches.
 */
#include "runtime/utf8.h"

#include <cstdio>

namespace gc {

namespace {

struct Decoded {
    char32_t c;
    std::size_t bytes;  // consumed; on a bad sequence 1, and c is U+FFFD
};

constexpr Decoded bad{replacementCharacter, 1};

Decoded decodeOne(std::string_view s, std::size_t p) {
    const auto b = static_cast<unsigned char>(s[p]);
    if (b < 0x80) return {b, 1};
    // The lead byte fixes the length and the least value that length may
    // hold; anything smaller is an overlong form of a shorter sequence.
    std::size_t extra;
    char32_t c, least;
    // 0xC0 and 0xC1 are not accepted as lead bytes because they could only encode values below
    // 0x80; leads from 0xF5 up would pass U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF)
        extra = 1, c = b & 0x1F, least = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        extra = 2, c = b & 0x0F, least = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        extra = 3, c = b & 0x07, least = 0x10000;
    else
        return bad;
    // A sequence cut short by the end of the text fails; the last continuation byte sits at p +
    // extra, which must be inside the text.
    if (p + extra >= s.size()) return bad;
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(s[p + k]);
        if ((next & 0xC0) != 0x80) return bad;
        c = (c << 6) | (next & 0x3F);
    }
    // E0 80 80 gives 0 (< 0x800, overlong), ED A0 80 gives U+D800 (a surrogate) and F4 90 80 80
    // gives 0x110000; each one fails.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return bad;
    return {c, extra + 1};
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::vector<char32_t> decodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    // A text never decodes to more code points than it has bytes.
    out.reserve(s.size());
    for (std::size_t p = 0; p < s.size();) {
        const Decoded d = decodeOne(s, p);
        out.push_back(d.c);
        p += d.bytes;
    }
    return out;
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t p = 0; p < s.size();) {
        const Decoded d = decodeOne(s, p);
        if (d.c == replacementCharacter && d.bytes == 1 && static_cast<unsigned char>(s[p]) >= 0x80) return false;
        p += d.bytes;
    }
    return true;
}

Problem utf8Problem(std::string_view s) {
    // Counts characters from 1, not bytes: for "ab" followed by 0xFF the message names position 3.
    std::size_t position = 1;
    for (std::size_t p = 0; p < s.size(); ++position) {
        const Decoded d = decodeOne(s, p);
        if (d.c == replacementCharacter && d.bytes == 1 && static_cast<unsigned char>(s[p]) >= 0x80) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "not valid UTF-8 (byte 0x%02X at position %zu)",
                          static_cast<unsigned>(static_cast<unsigned char>(s[p])), position);
            return buf;
        }
        p += d.bytes;
    }
    return std::nullopt;
}

std::string codePointText(char32_t c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

std::string printableText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t p = 0; p < s.size();) {
        const Decoded d = decodeOne(s, p);
        const bool illFormed = d.bytes == 1 && static_cast<unsigned char>(s[p]) >= 0x80;
        if (illFormed) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(s[p])));
            out += buf;
        } else if (isControl(d.c)) {
            // Marked at both ends, so that a digit after it cannot be read
            // as part of it.
            out += '<' + codePointText(d.c) + '>';
        } else {
            // A well-formed character, including a literal U+FFFD, is copied as its original
            // bytes.
            out.append(s.substr(p, d.bytes));
        }
        p += d.bytes;
    }
    return out;
}

}  // namespace gc
