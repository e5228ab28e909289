#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "app/headless.h"
#include "output/greeting.h"
#include "picture_digest.h"

namespace gc {
namespace {

PixelImage renderCard(const std::string& name, std::vector<ParamSetting> settings = {}) {
    HeadlessCard headless(name, std::move(settings));
    EXPECT_TRUE(headless.card().newpicture());
    return headless.image().copy();
}

// Whole-card digests, caption included. They change only when the card
// deliberately changes; then run with GREETCARD_PRINT_GOLDEN=1 to print the
// new ones. (The picture above the caption is checked against the previous
// build's cards in card_digest_test.cpp.)
TEST(CardRender, GoldenPictures) {
    const struct {
        const char* name;
        const char* digest;
    } rows[] = {
        {"ana novak", "dfa205f41e8626a5"},
        {"", "6714cef5461ad6e3"},
        {"zzzzzzzzzzzzzzzzzzzz zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
         "9ecac5fe35c17768"},
        {"janez", "16d293c78b833fe2"},
    };
    const bool print = std::getenv("GREETCARD_PRINT_GOLDEN") != nullptr;
    for (const auto& r : rows) {
        const std::string got = test::pictureDigest(renderCard(r.name));
        if (print) std::cout << "{\"" << r.name << "\", \"" << got << "\"},\n";
        EXPECT_EQ(got, r.digest) << "'" << r.name << "'";
    }
}

TEST(CardRender, SameNameSamePictureAndRearrangedLettersToo) {
    EXPECT_TRUE(renderCard("ana novak") == renderCard("ana novak"));
    // The captions differ by the name; the painting above them does not.
    EXPECT_TRUE(test::sameRows(renderCard("ab"), renderCard("ba"), 0, captionTop));
    EXPECT_FALSE(test::sameRows(renderCard("ab"), renderCard("ac"), 0, captionTop));
}

TEST(CardRender, CaptionIsWrittenOnceOverThePicture) {
    HeadlessCard headless("ana novak");
    headless.card().newpicture();
    const PixelImage& image = headless.image();
    // White text pixels appear in the caption band and not above it at the
    // caption's left, where strokes seldom give pure white.
    int white = 0;
    for (int y = captionTop; y < captionTop + 22; ++y)
        for (int x = captionLeft; x < 300; ++x) white += (image.pixel(x, y) & 0xFFFFFFu) == 0xFFFFFFu;
    EXPECT_GT(white, 100);
    EXPECT_EQ(captionText("ana"), "ana, zelim ti veliko srece v letu 2010      www.greetcard.example");
    EXPECT_EQ(captionText(""), ", zelim ti veliko srece v letu 2010      www.greetcard.example");
}

}  // namespace
}  // namespace gc

namespace gc {
namespace {

// The whole card drawn on the given picture surface.
void paintCard(Surface& picture, const std::string& name) {
    ImageSurface copy(pictureWidth, pictureHeight);
    NoWindow window;
    NoYield host;
    GivenName dialog(name);
    FixedClock clock("01-03-2010", "14:05:09");
    Card card(Platform{picture, copy, window, host, dialog, clock});
    card.setup();
    card.askname();
    card.makepalette();
    ASSERT_TRUE(card.newpicture());
}

TEST(PrintScale, ScaleOneIsTodaysCardAndLargerScalesKeepThePicture) {
    HeadlessCard plain("ana novak");
    plain.card().newpicture();
    // The print surface at scale 1 gives its pixels at scale 1, so the card
    // goes through the same fast pass as on the card's own surface, with the
    // print surface's own text and clearing; it must still be today's card
    // to the pixel.
    for (const char* name : {"ana novak", "", "zoe"}) {
        SCOPED_TRACE(name);
        ImageSurface today(pictureWidth, pictureHeight);
        paintCard(today, name);
        ScaledSurface one(pictureWidth, pictureHeight, 1);
        paintCard(one, name);
        EXPECT_TRUE(one.image() == today.image());
    }

    HeadlessCard four("ana novak", {}, 4);
    four.card().newpicture();
    ASSERT_EQ(four.image().width(), 2800);
    ASSERT_EQ(four.image().height(), 2100);
    // Shrunk back, most of the picture above the caption agrees with the card.
    long same = 0, all = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 700; ++x, ++all)
            same += four.image().pixel(4 * x + 2, 4 * y + 2) == plain.image().pixel(x, y);
    EXPECT_GT(same, all * 6 / 10);
}

TEST(PrintScale, WideLinesAreSideBySideCopies) {
    std::vector<std::uint32_t> px(40 * 40, 0);
    const PixelBuffer buf{px.data(), 40, 40, 40};
    rasterWideLine(buf, IntLine{5, 20, 30, 22}, 3, 1);  // mostly horizontal: three rows thick
    long lit = 0;
    for (auto p : px) lit += p;
    EXPECT_EQ(lit, 3 * 26);
    EXPECT_EQ(px[19 * 40 + 5] + px[20 * 40 + 5] + px[21 * 40 + 5], 3u);
}

}  // namespace
}  // namespace gc
