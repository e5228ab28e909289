/*
 * Exercises WebpAnimation: frames are added with their start times in milliseconds, finish takes
 * the end time and returns the file, and the test decoder returns each frame's stored rectangle,
 * duration and pixels. The tests check that only the changed rectangle is stored, that a repeated
 * frame lengthens the one before it, that thread counts give identical bytes, and that misuse
 * yields an empty file with a problem. A still image must decode to the picture and match what
 * encodeImage writes for WebP.
 */
#include <gtest/gtest.h>

#include "output/image_file.h"
#include "output/webp_file.h"
#include "webp_decode.h"

namespace gc {
namespace {

using test::decodeAnimation;

PixelImage filled(int width, int height, std::uint32_t colour) { return PixelImage(width, height, colour); }

// Packs opaque 0xFFRRGGBB and masks each channel to 0..255, so 255 - k * 20 below zero wraps
// rather than spilling into other channels.
constexpr std::uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | static_cast<std::uint32_t>(r & 255) << 16 | static_cast<std::uint32_t>(g & 255) << 8 |
           static_cast<std::uint32_t>(b & 255);
}

TEST(WebpAnimation, ChangedRectanglesOnEvenCornersAndRepeatsLengthenAFrame) {
    const PixelImage a = filled(40, 30, 0xFF000000u);
    PixelImage b = a.copy();
    b.setPixel(7, 5, 0xFF123456u);  // odd corner: stored from (6, 4)
    b.setPixel(20, 9, 0xFF654321u);
    PixelImage c = b.copy();
    c.setPixel(39, 29, 0xFFFFFFFFu);
    WebpAnimation animation(40, 30);
    ASSERT_TRUE(animation.add(a, 0));
    ASSERT_TRUE(animation.add(b, 100));
    ASSERT_TRUE(animation.add(b, 250));  // no change: b shows longer
    ASSERT_TRUE(animation.add(c, 300));
    // Three frames, not four: the second add of b changed nothing.
    EXPECT_EQ(animation.frames(), 3);
    const auto got = decodeAnimation(animation.finish(1000));
    ASSERT_TRUE(got.ok) << animation.problem();
    // b differs at (7, 5) and (20, 9); the corner moves down to the even (6, 4), so the width is
    // 20 - 6 + 1 = 15 and the height 9 - 4 + 1 = 6. c differs only at (39, 29), stored from (38,
    // 28) as 2 by 2.
    EXPECT_EQ(got.rects, (std::vector<WebpRect>{{0, 0, 40, 30}, {6, 4, 15, 6}, {38, 28, 2, 2}}));
    // a runs 0 to 100; b runs 100 to 300, because the repeat at 250 is merged into it; c runs 300
    // to the end at 1000.
    EXPECT_EQ(got.durations, (std::vector<int>{100, 200, 700}));
    ASSERT_EQ(got.frames.size(), 3u);
    EXPECT_TRUE(got.frames[0] == a);
    EXPECT_TRUE(got.frames[1] == b);
    EXPECT_TRUE(got.frames[2] == c);
}

TEST(WebpAnimation, ThreadsGiveTheSameFile) {
    std::vector<PixelImage> frames;
    frames.push_back(filled(64, 48, 0xFF000000u));
    for (int k = 1; k < 12; ++k) {
        PixelImage next = frames.back().copy();
        // Each frame paints a slanted line across all 64 columns, so every frame differs from the
        // one before it.
        for (int x = 0; x < 64; ++x) next.setPixel(x, (k * 7 + x) % 48, rgb(k * 20, x * 4, 255 - k * 20));
        frames.push_back(std::move(next));
    }
    std::string files[2];
    for (int threads : {1, 2}) {
        WebpAnimation animation(64, 48, threads);
        for (std::size_t k = 0; k < frames.size(); ++k) ASSERT_TRUE(animation.add(frames[k], static_cast<int>(k) * 50));
        // files[0] holds the one-thread result and files[1] the two-thread result.
        files[threads - 1] = animation.finish(1000);
    }
    EXPECT_FALSE(files[0].empty());
    EXPECT_EQ(files[0], files[1]);
    const auto got = decodeAnimation(files[1]);
    ASSERT_EQ(got.frames.size(), frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) EXPECT_TRUE(got.frames[k] == frames[k]) << k;
}

TEST(WebpAnimation, MisuseIsRefusedWithAReason) {
    struct Frame {
        int height;
        std::uint32_t colour;
        int start;
    };
    const struct {
        const char* what;
        std::vector<Frame> frames;  // 8 pixels wide
        int endMs;
        const char* says;
    } rows[] = {
        {"no frames", {}, 100, "no frames"},
        {"wrong size", {{9, 0xFF000000u, 0}}, 100, "not the size"},
        {"back in time", {{8, 0xFF000000u, 50}, {8, 0xFFFFFFFFu, 40}}, 100, "starts before"},
        {"ends at its start", {{8, 0xFF000000u, 50}}, 50, "ends before it starts"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        WebpAnimation animation(8, 8, 2);
        // The result of add is ignored; each refusal must show up as an empty finish and a problem
        // naming it.
        for (const Frame& f : r.frames) animation.add(filled(8, f.height, f.colour), f.start);
        // An end time equal to the last start counts as ending before it starts.
        EXPECT_TRUE(animation.finish(r.endMs).empty());
        const Problem problem = animation.problem();
        EXPECT_TRUE(problem && problem->find(r.says) != std::string::npos) << problem;
    }
}

TEST(WebpStill, DecodesToThePicture) {
    PixelImage image(30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) image.setPixel(x, y, rgb(x * 8, y * 12, x * y));
    // x * y reaches 29 * 19 = 551, so the blue channel wraps through rgb's mask.
    const std::string bytes = encodeWebpStill(image);
    const auto got = decodeAnimation(bytes);
    ASSERT_TRUE(got.ok);
    ASSERT_EQ(got.frames.size(), 1u);
    EXPECT_TRUE(got.frames[0] == image);
    // What a save of the one picture writes, as the desktop's "save as" does.
    EXPECT_EQ(encodeImage(image, ImageFormat::Webp), bytes);
}

}  // namespace
}  // namespace gc
