#include <gtest/gtest.h>

#include "app/headless.h"
#include "output/greeting.h"
#include "picture_digest.h"
#include "runtime/image_surface.h"

namespace gc {
namespace {

TEST(Greeting, WhatCanBeAGreeting) {
    const std::string most(maxGreetingCharacters, 'a');
    std::string mostTwoByte;
    for (int k = 0; k < maxGreetingCharacters; ++k) mostTwoByte += "\u00e9";
    const struct {
        std::string text;
        const char* problem;  // null when the text is a good greeting
    } rows[] = {
        {"", nullptr},
        {"happy 2027", nullptr},
        {"sre\u010dno 2027! \u0161\u017e \u00e4\u00f6\u00fc \u00f1 \u0142 \u00df", nullptr},
        {"\U0001F386 2027", nullptr},  // four bytes
        {"\u00a0non-breaking, \u200b zero width", nullptr},
        {most, nullptr},
        {mostTwoByte, nullptr},  // characters are counted, not bytes
        {most + "a", "more than 200 characters"},
        {mostTwoByte + "\u00e9", "more than 200 characters"},
        {std::string(100000, 'a'), "more than 200 characters"},
        {"two\nlines", "control character (U+000A) at position 4"},
        {"tab\there", "control character (U+0009) at position 4"},
        {"cr\r", "control character (U+000D) at position 3"},
        {std::string("nul\0", 4), "control character (U+0000) at position 4"},
        {"del\x7f", "control character (U+007F) at position 4"},
        {"\u00e9\xC2\x85", "control character (U+0085) at position 2"},  // next line, a C1 control
        {"a\u2028b", "control character (U+2028) at position 2"},  // line separator
        {"a\u2029b", "control character (U+2029) at position 2"},  // paragraph separator
        {"\xC0\xAF", "not valid UTF-8"},      // overlong '/'
        {"ab\xE0\x80\xAF", "not valid UTF-8"},  // overlong, three bytes
        {"\xED\xA0\x80", "not valid UTF-8"},  // a surrogate
        {"\xF4\x90\x80\x80", "not valid UTF-8"},  // above U+10FFFF
        {"\xF5\x80\x80\x80", "not valid UTF-8"},
        {"end\xE2\x82", "not valid UTF-8"},  // cut short
        {"\xC3(", "not valid UTF-8"},  // continuation missing
        {"\x80", "not valid UTF-8"},  // continuation alone
        {"\xFF", "not valid UTF-8"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        const auto problem = greetingProblem(r.text);
        if (!r.problem) {
            EXPECT_FALSE(problem) << *problem;
        } else {
            ASSERT_TRUE(problem);
            EXPECT_NE(problem->find(r.problem), std::string::npos) << *problem;
        }
    }
}

TEST(Greeting, CaptionIsTheNameACommaAndTheGreeting) {
    const struct {
        std::string name;
        std::optional<std::string> greeting;
        std::string caption;
    } rows[] = {
        {"ana", std::nullopt, "ana, zelim ti veliko srece v letu 2010      www.greetcard.example"},
        {"", std::nullopt, ", zelim ti veliko srece v letu 2010      www.greetcard.example"},
        {"ana novak", "happy 2027", "ana novak, happy 2027"},
        {"", "happy 2027", ", happy 2027"},
        {"ana", "", "ana"},  // no dangling comma
        {"ana", defaultGreeting(), "ana, zelim ti veliko srece v letu 2010      www.greetcard.example"},
    };
    for (const auto& r : rows) EXPECT_EQ(captionText(r.name, r.greeting), r.caption);
}

// The letters of the languages around us are drawn from the caption font
// itself, not as its box for a missing glyph.
TEST(Greeting, CaptionFontHasTheLettersOfTheNeighbours) {
    const auto drawn = [](char32_t c) {
        // Two bytes in UTF-8 up to U+07FF, four past U+FFFF.
        std::string utf8;
        if (c < 0x800) {
            utf8 = {static_cast<char>(0xC0 | c >> 6)};
        } else {
            utf8 = {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                    static_cast<char>(0x80 | (c >> 6 & 0x3F))};
        }
        utf8 += static_cast<char>(0x80 | (c & 0x3F));
        PixelImage image(24, 24);
        printText(image.buffer(), 2, 2, captionPoints, brightWhite, utf8);
        return image;
    };
    const PixelImage missing = drawn(U'\U0010FFFD');  // private use: in no font
    for (const char32_t c : {U'\u010d', U'\u0161', U'\u017e', U'\u010c', U'\u0160', U'\u017d', U'\u00e4', U'\u00f6',
                             U'\u00fc', U'\u00e9', U'\u00f1', U'\u0142', U'\u0141', U'\u00df'}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_FALSE(drawn(c) == missing);
    }
}

TEST(Greeting, OnlyTheCaptionChanges) {
    HeadlessCard plain("ana novak");
    ASSERT_TRUE(plain.card().newpicture());
    HeadlessCard own("ana novak");
    own.card().setGreeting("sre\u010dno 2027 \u00e4\u00f6\u00fc \u00f1 \u0142 \u00df");
    ASSERT_TRUE(own.card().newpicture());
    EXPECT_TRUE(test::sameRows(own.image(), plain.image(), 0, captionTop));
    EXPECT_FALSE(test::sameRows(own.image(), plain.image(), captionTop, pictureHeight));

    // The default greeting given as one's own is today's card.
    HeadlessCard same("ana novak");
    same.card().setGreeting(defaultGreeting());
    ASSERT_TRUE(same.card().newpicture());
    EXPECT_TRUE(same.image() == plain.image());
}

}  // namespace
}  // namespace gc
