// The program's own PNG writer: what any reader decodes must be the very
// pixels, whether the rows are packed whole or in pieces; the notes
// read back exactly; the same image always gives the same bytes.
#include <gtest/gtest.h>

#include <sstream>

#include "image_decode.h"
#include "output/png_encoder.h"
#include "output/png_notes.h"

namespace gc {
namespace {

// Pixels that no filter or packer can treat as one run.
PixelImage noise(int width, int height) {
    PixelImage image(width, height);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, 0xFF000000u | (state >> 8));
        }
    return image;
}

std::string encoded(const PixelImage& image, const ImageNotes& notes = {}) {
    std::string bytes;
    StringSink sink(bytes);
    EXPECT_TRUE(writePng(sink, image, notes));
    return bytes;
}

TEST(PngEncoder, DecodesToTheSamePixels) {
    // Packed whole: 1 x 1, a card, very wide rows. Packed in pieces: a
    // print larger than the writer holds at once.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {700, 525}, {90000, 3}, {2400, 2400}};
    for (const auto& size : sizes) {
        const PixelImage image = noise(size.width, size.height);
        const PixelImage back = test::decodePng(encoded(image));
        ASSERT_FALSE(back.empty()) << size.width << "x" << size.height;
        EXPECT_TRUE(back == image) << size.width << "x" << size.height;
    }
}

TEST(PngEncoder, NotesReadBackExactlyAndTheBytesRepeat) {
    const ImageNotes notes = {{"greetcard-name", "ana novak"},
                              {"greetcard-params", "tip1=7 tip2=1"},
                              {"greetcard-greeting", "srečno in zdravo, ßüñł"}};
    const PixelImage image = noise(300, 200);
    const std::string bytes = encoded(image, notes);
    EXPECT_EQ(bytes, encoded(image, notes));
    std::istringstream in(bytes);
    const std::string_view wanted[] = {"greetcard-name", "greetcard-params", "greetcard-greeting"};
    const PngNotes read = readPngNotes(in, wanted);
    EXPECT_FALSE(read.problem) << read.problem;
    EXPECT_EQ(read.notes, notes);
    // The notes leave the pixels alone.
    EXPECT_TRUE(test::decodePng(bytes) == image);
}

// A sink that takes the first `room` bytes and refuses the rest.
class FullSink : public ByteSink {
public:
    explicit FullSink(std::size_t room) : room_(room) {}
    bool write(const void*, std::size_t size) override {
        if (size > room_) return false;
        room_ -= size;
        return true;
    }

private:
    std::size_t room_;
};

TEST(PngEncoder, ARefusedWriteFails) {
    const PixelImage image = noise(700, 525);
    const std::size_t whole = encoded(image).size();
    for (const std::size_t room : {std::size_t{0}, std::size_t{40}, whole / 2, whole - 1}) {
        FullSink sink(room);
        EXPECT_FALSE(writePng(sink, image, {})) << room;
    }
    std::string bytes;
    StringSink empty(bytes);
    EXPECT_FALSE(writePng(empty, PixelImage(), {}));
}

}  // namespace
}  // namespace gc
