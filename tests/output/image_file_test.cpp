// Image files without the toolkit: the bitmap's layout, every format read
// back to the same pixels, and which files count as images for their notes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "image_decode.h"
#include "output/image_file.h"
#include "webp_decode.h"

namespace gc {
namespace {

// Opaque pixels whose middle bytes come from x * 7 + y * 13 and whose low byte is x * y, so
// neighbouring pixels and rows differ: (2, 1) gives 0xFF001B02.
PixelImage pattern(int width, int height) {
    PixelImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(x * 7 + y * 13) << 8 | (x * y & 255));
    return image;
}

// Reads four bytes at `at` as a little-endian number, the byte order of the bitmap header; the
// bytes 36 00 00 00 give 54.
std::uint32_t little(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

TEST(Bitmap, TwentyFourBitsBottomUpRowsPaddedToFourBytes) {
    // 3 pixels make 9 bytes a row, padded to 12.
    const PixelImage image = pattern(3, 2);
    const std::string b = encodeImage(image, ImageFormat::Bmp);
    // A 54-byte header, then 2 rows of 12 bytes: 78 in all.
    ASSERT_EQ(b.size(), 54u + 2 * 12);
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(little(b, 2), b.size());
    EXPECT_EQ(little(b, 10), 54u);
    EXPECT_EQ(little(b, 18), 3u);
    EXPECT_EQ(little(b, 22), 2u);  // positive: the last row first
    EXPECT_EQ(little(b, 28) & 0xFFFF, 24u);
    EXPECT_EQ(little(b, 38), 3780u);  // 96 dots per inch
    // The three zero pad bytes follow the first stored row's 9 bytes of colour.
    EXPECT_EQ(b.substr(54 + 9, 3), std::string(3, '\0'));
    EXPECT_EQ(static_cast<std::uint8_t>(b[54]), image.pixel(0, 1) & 0xFF);  // blue of the bottom row first
    EXPECT_TRUE(test::decodeBmp(b) == image);
}

TEST(ImageFiles, EveryFormatGivesBackThePixels) {
    // 701 pixels make 2103 bytes a row, not a multiple of four, so the bitmap's padding is
    // exercised at full size.
    const PixelImage image = pattern(701, 37);
    EXPECT_TRUE(test::decodeImage(encodeImage(image, ImageFormat::Bmp)) == image);
    EXPECT_TRUE(test::decodeImage(encodeImage(image, ImageFormat::Png)) == image);
    const auto webp = test::decodeAnimation(encodeImage(image, ImageFormat::Webp));
    ASSERT_EQ(webp.frames.size(), 1u);
    EXPECT_TRUE(webp.frames[0] == image);
    // An empty image encodes to an empty string.
    EXPECT_EQ(encodeImage(PixelImage(), ImageFormat::Bmp), "");
}

TEST(ImageFiles, NotesAreReadFromCardsAndOtherImagesAreImagesWithoutNotes) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("gc-notes-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto write = [&](const std::string& file, const std::string& bytes) {
        std::ofstream(dir / file, std::ios::binary) << bytes;
        return (dir / file).string();
    };
    const std::string_view wanted[] = {"greetcard-name"};
    const PixelImage image = pattern(4, 4);
    // The PNG is written with one note, and the same keyword must come back from the file.
    const auto png =
        readImageNotes(write("a.png", encodeImage(image, ImageFormat::Png, {{"greetcard-name", "eva"}})), wanted);
    ASSERT_TRUE(png.notes) << png.problem;
    EXPECT_EQ(*png.notes, (ImageNotes{{"greetcard-name", "eva"}}));
    // A JPEG counts as an image if its first bytes say so; text, an empty file and a cut PNG are
    // refused with the named reason.
    const struct {
        const char* file;
        std::string bytes;
        const char* problem;  // empty: an image without notes
    } rows[] = {
        {"a.bmp", encodeImage(image, ImageFormat::Bmp), ""},
        {"a.webp", encodeImage(image, ImageFormat::Webp), ""},
        {"a.jpg", std::string("\xFF\xD8\xFF\xE0 and the rest", 16), ""},
        {"a.txt", "ana novak\n", "it is not an image"},
        {"empty.png", "", "it is not an image"},
        {"cut.png", encodeImage(image, ImageFormat::Png).substr(0, 40), "ends before its last chunk"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        const auto got = readImageNotes(write(r.file, r.bytes), wanted);
        // A non-empty problem column means the file must be refused.
        if (*r.problem) {
            EXPECT_FALSE(got.notes);
            EXPECT_TRUE(got.problem && got.problem->find(r.problem) != std::string::npos) << got.problem;
        } else {
            ASSERT_TRUE(got.notes) << got.problem;
            EXPECT_TRUE(got.notes->empty());
        }
    }
    // A folder path is refused with this exact text, and a missing file gives no notes.
    EXPECT_EQ(readImageNotes(dir.string(), wanted).problem, "it is a folder");
    EXPECT_FALSE(readImageNotes((dir / "missing.png").string(), wanted).notes);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace gc
