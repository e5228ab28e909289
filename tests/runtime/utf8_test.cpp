/*
 * Checks the runtime's UTF-8 helpers against tables of bytes. decodeUtf8 and isValidUtf8 are run
 * on the same rows, and printableText is checked on rows that mix control characters, C1 codes and
 * bytes that do not decode.
 */
#include <gtest/gtest.h>

#include "runtime/utf8.h"

namespace gc {
namespace {

// Each bad in an expected row stands for one byte of an ill-formed sequence, so a four-byte
// overlong form yields four of them rather than one.
constexpr char32_t bad = replacementCharacter;

TEST(Utf8, WellFormedAndIllFormedSequences) {
    const struct {
        const char* why;
        std::string text;
        std::vector<char32_t> chars;
        bool valid;
    } rows[] = {
        {"plain ASCII", "a z", {U'a', U' ', U'z'}, true},
        {"two bytes", "\xC5\xA1", {0x161}, true},
        {"three bytes", "\xE2\x9C\xA8", {0x2728}, true},
        {"four bytes", "\xF0\x9F\x8E\x86", {0x1F386}, true},
        {"the last code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
        {"a real replacement character", "\xEF\xBF\xBD", {bad}, true},
        {"overlong 'a' in two bytes", "\xC1\xA1", {bad, bad}, false},
        {"overlong zero", "\xC0\x80", {bad, bad}, false},
        {"overlong 'a' in three bytes", "\xE0\x81\xA1", {bad, bad, bad}, false},
        {"overlong in four bytes", "\xF0\x80\x81\xA1", {bad, bad, bad, bad}, false},
        {"a surrogate", "\xED\xA0\x80", {bad, bad, bad}, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {bad, bad, bad, bad}, false},
        {"a five-byte form", "\xF8\x88\x80\x80\x80", {bad, bad, bad, bad, bad}, false},
        {"cut short before a letter", "\xE2\x82" "a", {bad, bad, U'a'}, false},
        {"cut short at the end", "a\xC5", {U'a', bad}, false},
        {"a stray continuation byte", "\x80" "a", {bad, U'a'}, false},
    };
    for (const auto& r : rows) {
        // All rows share the same two expectations, so the trace names which row failed.
        SCOPED_TRACE(r.why);
        EXPECT_EQ(decodeUtf8(r.text), r.chars);
        // An encoded replacement character is still valid input; only ill-formed bytes make the
        // text invalid.
        EXPECT_EQ(isValidUtf8(r.text), r.valid);
    }
}

TEST(Utf8, PrintableTextShowsWhatCouldActOnATerminal) {
    const struct {
        std::string text;
        std::string shown;
    } rows[] = {
        {"ana novak.png", "ana novak.png"},
        {"\xC5\xA1" "ana", "\xC5\xA1" "ana"},
        {"a\x1b[31mb", "a<U+001B>[31mb"},
        {"\r\n\t", "<U+000D><U+000A><U+0009>"},
        {std::string("a\0b", 3), "a<U+0000>b"},
        {"\x7f", "<U+007F>"},
        {"\xC2\x9B" "2J", "<U+009B>2J"},  // the one-character CSI
        {"\t5", "<U+0009>5"},  // fault: read as U+00095
        {"caf\xE9.png", "caf\\xE9.png"},
        {"\x9B" "2J", "\\x9B2J"},
    };
    // Control characters, C1 ones included, become a closed <U+XXXX> with four hex digits, and
    // bytes that do not decode become \xHH, so the output tells a raw byte from a code point.
    for (const auto& r : rows) EXPECT_EQ(printableText(r.text), r.shown);
}

}  // namespace
}  // namespace gc
