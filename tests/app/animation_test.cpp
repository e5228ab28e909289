#include <gtest/gtest.h>

#include "app/animation.h"
#include "plain_surface.h"
#include "runtime/clock.h"
#include "webp_decode.h"

namespace gc {
namespace {

using test::decodeAnimation;

TEST(FramePlan, FramesSpreadOverTheRowsAndTheTime) {
    const struct {
        int seconds, frames;
    } rows[] = {{1, 40}, {3, 40}, {4, 52}, {6, 78}, {7, 80}, {20, 80}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.seconds);
        const FramePlan plan = planFrames(r.seconds, 526);
        EXPECT_EQ(plan.frames(), r.frames);
        EXPECT_EQ(plan.endMs, r.seconds * 1000);
        ASSERT_FALSE(plan.yields.empty());
        // The black picture first, every row but the last painted at the last.
        EXPECT_EQ(plan.yields.front(), 0);
        EXPECT_EQ(plan.yields.back(), 525);
        for (std::size_t k = 1; k < plan.yields.size(); ++k) EXPECT_LT(plan.yields[k - 1], plan.yields[k]);
        EXPECT_EQ(plan.startMs(0), 0);
        for (int k = 1; k < plan.frames(); ++k) EXPECT_LT(plan.startMs(k - 1), plan.startMs(k));
        EXPECT_LT(plan.startMs(plan.frames() - 1), plan.endMs);
    }
    // A pass with fewer yields than frames takes every yield once.
    const FramePlan few = planFrames(3, 10);
    EXPECT_EQ(few.yields, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The picture as the plain scan, one position after another, leaves it at
// the yield before `row`: the definition a frame must match.
PixelImage plainPictureAtYield(const std::string& name, int row) {
    struct StopAt final : Host {
        const ImageSurface& picture;
        int row, yields = 0;
        Card* card = nullptr;
        PixelImage seen;
        StopAt(const ImageSurface& p, int r) : picture(p), row(r) {}
        void yieldToEvents() override {
            if (yields++ != row) return;
            seen = picture.image().copy();
            card->abandonPasses();  // the rest of the picture is not needed
        }
    };
    struct Given final : NameDialog {
        std::string name;
        std::string ask(const std::string&) override { return name; }
    } dialog;
    dialog.name = name;
    PlainSurface plain;
    ImageSurface copy(700, 525);
    NoWindow window;
    FixedClock clock("01-03-2010", "14:05:09");
    StopAt host(plain.image, row);
    Card card(Platform{plain, copy, window, host, dialog, clock});
    host.card = &card;
    card.setup();
    card.askname();
    card.makepalette();
    card.newpicture();
    return std::move(host.seen);
}

TEST(Animation, FramesAreThePassAsPainted) {
    HeadlessCard still("ana novak");
    ASSERT_TRUE(still.card().newpicture());
    const PixelImage& card = still.image();

    HeadlessCard moving("ana novak");
    const Animation animation = paintAnimation(moving, 3);
    ASSERT_FALSE(animation.bytes.empty()) << animation.problem;
    const auto got = decodeAnimation(animation.bytes);
    ASSERT_TRUE(got.ok);
    EXPECT_EQ(got.width, 700);
    EXPECT_EQ(got.height, 525);
    EXPECT_EQ(got.loops, 1);  // played once, then the last frame stays
    const FramePlan plan = planFrames(3, 526);
    ASSERT_EQ(static_cast<int>(got.frames.size()), plan.frames());
    EXPECT_EQ(animation.frames, plan.frames());

    // Each frame shows from its planned time on; together they take 3 s.
    ASSERT_EQ(got.durations.size(), got.frames.size());
    int total = 0;
    for (int k = 0; k < plan.frames(); ++k) {
        total += got.durations[static_cast<std::size_t>(k)];
        EXPECT_EQ(got.endMs[static_cast<std::size_t>(k)], total);
        EXPECT_EQ(total, k + 1 < plan.frames() ? plan.startMs(k + 1) : 3000);
    }

    const PixelImage black(700, 525, 0xFF000000u);
    EXPECT_TRUE(got.frames.front() == black);
    EXPECT_TRUE(got.frames.back() == card);
    // An early frame and one from the middle.
    for (const std::size_t k : {std::size_t{3}, plan.yields.size() / 2}) {
        SCOPED_TRACE(plan.yields[k]);
        EXPECT_TRUE(got.frames[k] == plainPictureAtYield("ana novak", plan.yields[k]));
    }
    // Later frames store only the rows that changed: nothing above the
    // strokes that reach back from the new rows, nothing below the new rows.
    EXPECT_EQ(got.rects.front(), (WebpRect{0, 0, 700, 525}));
    for (std::size_t k = 1; k < got.rects.size(); ++k) EXPECT_LT(got.rects[k].height, 525) << k;
    EXPECT_LT(got.rects[1].top + got.rects[1].height - 1, 150);
}

TEST(Animation, ScaledCardIsScaledInEveryFrame) {
    HeadlessCard still("zoe", {}, 2);
    ASSERT_TRUE(still.card().newpicture());
    HeadlessCard moving("zoe", {}, 2);
    const Animation animation = paintAnimation(moving, 1);
    const auto got = decodeAnimation(animation.bytes);
    ASSERT_TRUE(got.ok) << animation.problem;
    EXPECT_EQ(got.width, 1400);
    EXPECT_EQ(got.height, 1050);
    EXPECT_EQ(got.frames.size(), 40u);
    EXPECT_EQ(got.endMs.back(), 1000);
    EXPECT_TRUE(got.frames.back() == still.image());
}

}  // namespace
}  // namespace gc
