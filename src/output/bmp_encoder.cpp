#include "output/bmp_encoder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace gc {

namespace {

// 96 dots per inch in pixels per metre, as the toolkit recorded it.
constexpr std::uint32_t pixelsPerMetre = 3780;
constexpr std::uint32_t headerBytes = 14 + 40;

void putLittle(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

}  // namespace

bool writeBmp(ByteSink& out, const PixelImage& image) {
    if (image.empty()) return false;
    const std::size_t rowBytes = (3 * static_cast<std::size_t>(image.width()) + 3) & ~std::size_t{3};
    const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(image.height());
    // The format counts its size in 32 bits.
    if (pixelBytes > 0xFFFFFFFFu - headerBytes) return false;
    std::vector<std::uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    putLittle(header, static_cast<std::uint32_t>(headerBytes + pixelBytes), 4);
    putLittle(header, 0, 4);  // reserved
    putLittle(header, headerBytes, 4);
    putLittle(header, 40, 4);  // the info header's size
    putLittle(header, static_cast<std::uint32_t>(image.width()), 4);
    // A positive height: the rows go bottom to top.
    putLittle(header, static_cast<std::uint32_t>(image.height()), 4);
    putLittle(header, 1, 2);   // planes
    putLittle(header, 24, 2);  // bits a pixel
    putLittle(header, 0, 4);   // no compression
    putLittle(header, static_cast<std::uint32_t>(pixelBytes), 4);
    putLittle(header, pixelsPerMetre, 4);
    putLittle(header, pixelsPerMetre, 4);
    putLittle(header, 0, 4);  // no colour table
    putLittle(header, 0, 4);
    if (!out.write(header.data(), header.size())) return false;
    // Rows go out in blocks of about 64 KB: few writes, little held.
    const int rowsPerBlock = static_cast<int>(std::max<std::size_t>(1, (std::size_t{64} << 10) / rowBytes));
    std::vector<std::uint8_t> block(rowBytes * static_cast<std::size_t>(rowsPerBlock), 0);
    for (int y = image.height() - 1; y >= 0;) {
        std::size_t filled = 0;
        for (int n = 0; n < rowsPerBlock && y >= 0; ++n, --y) {
            const std::uint32_t* row = image.row(y);
            std::uint8_t* o = block.data() + filled;
            for (int x = 0; x < image.width(); ++x) {
                o[3 * x] = static_cast<std::uint8_t>(row[x]);
                o[3 * x + 1] = static_cast<std::uint8_t>(row[x] >> 8);
                o[3 * x + 2] = static_cast<std::uint8_t>(row[x] >> 16);
            }
            filled += rowBytes;
        }
        if (!out.write(block.data(), filled)) return false;
    }
    return true;
}

}  // namespace gc
