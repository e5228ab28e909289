// The caption's text: drawn with the compiled-in font where it is asked to
// be and nowhere else, shaped (kerning, marks, right-to-left runs), and
// measured as it is drawn.
#include <gtest/gtest.h>

#include <thread>

#include "output/caption_width.h"
#include "runtime/image_surface.h"
#include "runtime/text_raster.h"

namespace gc {
namespace {

constexpr std::uint32_t white = 0xFFFFFFFFu;

// The columns and rows that anything was drawn in: {left, top, right, bottom},
// or all -1 when nothing was.
ClipRect inked(const PixelImage& image) {
    ClipRect r{-1, -1, -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != opaqueBlack) {
                if (r.top < 0) r = {x, y, x, y};
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.bottom = y;
            }
    return r;
}

PixelImage drawn(std::string_view text, int pixels = 16, int width = 200, int height = 30) {
    PixelImage image(width, height);
    drawText(image.buffer(), {0, 0, width - 1, height - 1}, 4, 4, pixels, white, text);
    return image;
}

TEST(CaptionText, StaysInsideItsClipAndBelowItsTop) {
    // "Ž" reaches above the line's ascent at 16 pixels; printText keeps
    // everything at and below the text's top row.
    PixelImage image(100, 40);
    printText(image.buffer(), 5, 10, captionPoints, brightWhite, "\u017d\u00c5g");
    const ClipRect ink = inked(image);
    EXPECT_GE(ink.top, 10);
    EXPECT_GT(ink.bottom, 10 + 12);  // the descender of g
    PixelImage clipped(100, 40);
    drawText(clipped.buffer(), {20, 15, 30, 22}, 5, 10, 16, white, "\u017d\u00c5g\u017d\u00c5g");
    const ClipRect inside = inked(clipped);
    EXPECT_GE(inside.left, 20);
    EXPECT_LE(inside.right, 30);
    EXPECT_GE(inside.top, 15);
    EXPECT_LE(inside.bottom, 22);
    // Text running past the buffer's edges is cut, not wrapped or refused.
    PixelImage small(10, 10);
    drawText(small.buffer(), {-50, -50, 500, 500}, -3, -6, 16, white, "WWWWWWWW");
    EXPECT_NE(inked(small).left, -1);
}

TEST(CaptionText, ShapedAndMeasuredAsDrawn) {
    // Kerning: "AV" is narrower than "A" and "V" apart.
    EXPECT_LT(textWidth("AV", 16), textWidth("A", 16) + textWidth("V", 16));
    // A combining mark takes no room of its own and changes the letter.
    EXPECT_EQ(textWidth("e\u0301", 16), textWidth("e", 16));
    EXPECT_FALSE(drawn("e\u0301") == drawn("e"));
    EXPECT_TRUE(drawn("e\u0301") == drawn("\u00e9"));
    // A right-to-left run reads right to left: its first letter is drawn at
    // the right, so the same letters in the other order draw the mirror
    // sequence of glyphs.
    const ClipRect alef = inked(drawn("\u05d0")), bet = inked(drawn("\u05d1"));
    const PixelImage word = drawn("\u05d0\u05d1");  // alef, then bet
    PixelImage alefRight(200, 30);
    drawText(alefRight.buffer(), {0, 0, 199, 29}, 4 + textWidth("\u05d1", 16), 4, 16, white, "\u05d0");
    drawText(alefRight.buffer(), {0, 0, 199, 29}, 4, 4, 16, white, "\u05d1");
    EXPECT_TRUE(word == alefRight);
    // A number after right-to-left script stands to its left, its digits in
    // order, as a number in such a sentence is read.
    EXPECT_TRUE(drawn("\u05d0 12") == drawn("12 \u05d0"));
    EXPECT_TRUE(drawn("ana, \u0645\u0631\u062d\u0628\u0627 2027") == drawn("ana, 2027 \u0645\u0631\u062d\u0628\u0627"));
    EXPECT_FALSE(drawn("\u05d0 12") == drawn("\u05d0 21"));
    EXPECT_NE(alef.right, -1);
    EXPECT_NE(bet.right, -1);
    // The width is where the ink ends, give or take the side bearing.
    const std::string caption = "ana novak, zelim ti veliko srece v letu 2010";
    const ClipRect ink = inked(drawn(caption, 16, 600));
    EXPECT_NEAR(ink.right + 1 - 4, textWidth(caption, 16), 2);
    // Twice the size is about twice the width: hinting rounds each advance
    // to whole pixels at either size, which adds up to a few percent.
    EXPECT_NEAR(captionWidth(caption, 2), 2 * captionWidth(caption), captionWidth(caption) / 15);
}

TEST(CaptionText, ThreadsTakeTurnsAndDrawTheSame) {
    const PixelImage one = drawn("ana novak, \u017e", 32, 300, 50);
    std::vector<PixelImage> got(4);
    {
        std::vector<std::jthread> threads;
        for (auto& g : got) threads.emplace_back([&g] { g = drawn("ana novak, \u017e", 32, 300, 50); });
    }
    for (const PixelImage& g : got) EXPECT_TRUE(g == one);
}

TEST(CaptionWidth, AGreetingThatDoesNotFitIsRefusedWithItsWidth) {
    EXPECT_EQ(greetingFitProblem("srecno"), std::nullopt);
    EXPECT_EQ(greetingFitProblem(std::string(60, 'i')), std::nullopt);
    const std::string wide(80, 'W');
    const auto tooWide = greetingFitProblem(wide);
    ASSERT_TRUE(tooWide);
    EXPECT_NE(tooWide->find("room for " + std::to_string(captionRoom)), std::string::npos) << *tooWide;
    // The start it says fits does, and one more character does not.
    const std::size_t at = tooWide->find("only its first ") + 15;
    const std::size_t fits = std::stoul(tooWide->substr(at));
    EXPECT_LE(captionWidth(", " + wide.substr(0, fits)), captionRoom);
    EXPECT_GT(captionWidth(", " + wide.substr(0, fits + 1)), captionRoom);
}

}  // namespace
}  // namespace gc
