// One way to make a card: an order gives the bytes the card's own encoder
// gives, or says which part of the order is wrong; writing it is all or
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "app/card_order.h"
#include "app/headless.h"
#include "image_decode.h"
#include "output/image_file.h"
#include "webp_decode.h"

namespace gc {
namespace {

TEST(CardOrder, TheBytesAreTheCardsAtItsScale) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        CardOrder order{"eva", std::string("srecno"), {}, scale, ImageFormat::Bmp, 3, 0};
        const MadeCard made = makeCard(order);
        ASSERT_FALSE(made.problem) << made.problem;
        HeadlessCard headless("eva", {}, scale);
        headless.card().setGreeting(std::string("srecno"));
        ASSERT_TRUE(headless.card().newpicture());
        EXPECT_TRUE(test::decodeBmp(made.bytes) == headless.image());
    }
    // An animated card ends on the still one.
    const MadeCard still = makeCard({"zoe", std::nullopt, {}, 1, ImageFormat::Png, 3, 0});
    const MadeCard moving = makeCard({"zoe", std::nullopt, {}, 1, ImageFormat::Webp, 1, 0});
    ASSERT_FALSE(moving.problem) << moving.problem;
    const auto frames = test::decodeAnimation(moving.bytes);
    ASSERT_FALSE(frames.frames.empty());
    EXPECT_TRUE(frames.frames.back() == test::decodePng(still.bytes));
}

TEST(CardOrder, AWrongOrderSaysWhatIsWrongAndMakesNothing) {
    const struct {
        CardOrder order;
        const char* says;
    } rows[] = {
        {{"Ana", std::nullopt, {}, 1, ImageFormat::Png, 3, 0}, "bad name:"},
        {{"ana", std::string("two\nlines"), {}, 1, ImageFormat::Png, 3, 0}, "bad greeting:"},
        {{"ana", std::nullopt, {}, 0, ImageFormat::Png, 3, 0}, "scale"},
        {{"ana", std::nullopt, {}, 9, ImageFormat::Bmp, 3, 0}, "scale"},
        {{"ana", std::nullopt, {}, 1, ImageFormat::Webp, 21, 0}, "seconds"},
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gc-order-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.says);
        const MadeCard made = makeCard(r.order);
        EXPECT_EQ(made.bytes, "");
        EXPECT_TRUE(made.problem && made.problem->find(r.says) != std::string::npos) << made.problem;
        const Problem written = writeCard(r.order, (dir / "card.png").string());
        EXPECT_TRUE(written && written->find(r.says) != std::string::npos) << written;
    }
    // A path that cannot be written leaves nothing behind.
    const CardOrder fine{"ana", std::nullopt, {}, 1, ImageFormat::Png, 3, 0};
    EXPECT_TRUE(writeCard(fine, (dir / "no" / "such" / "card.png").string()));
    EXPECT_TRUE(writeCard(fine, dir.string()));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    // And one that can holds the whole card, with its notes.
    const std::string path = (dir / "card.png").string();
    EXPECT_FALSE(writeCard(fine, path));
    EXPECT_EQ(test::fileBytes(path), makeCard(fine).bytes);
    std::filesystem::remove_all(dir);
}

TEST(CardOrder, EveryNameGetsAFileNameOfItsOwn) {
    EXPECT_EQ(cardFileName("ana novak", "png"), "ana-novak.png");
    EXPECT_EQ(cardFileName("  a", "bmp"), "--a.bmp");
    EXPECT_EQ(cardFileName("", "webp"), "_empty.webp");
    EXPECT_NE(cardFileName("", "png"), cardFileName("empty", "png"));
}

}  // namespace
}  // namespace gc
