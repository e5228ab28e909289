/*
 * readImage loads a file with fileBytes and passes the bytes to decodeImage, which sends them to
 * decodeBmp or decodePng. Both decoders read header fields at fixed offsets through the detail
 * helpers, big for PNG's big-endian numbers and little for the bitmap's little-endian ones. Both
 * fill a PixelImage top row first with every pixel opaque, and both return a default PixelImage as
 * soon as a check fails.
 */
#pragma once
// Reads back the image files the program writes, independently of its
// encoders, so a test can compare the pixels that arrive: bitmaps of 24 bits
// a pixel, and PNG files of 8-bit RGB or RGBA (any row filter, one zlib
// stream over the IDAT chunks). Anything else gives an empty image.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "runtime/pixel_image.h"

namespace gc::test {

// An unreadable path gives an empty string, which decodePng then rejects as shorter than 33 bytes.
inline std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace detail {
// Each byte is cast to uint8_t before shifting so bytes above 0x7F do not sign-extend; bytes 00 00
// 01 00 give 256.
inline std::uint32_t big(std::string_view b, std::size_t at) {
    return std::uint32_t{static_cast<std::uint8_t>(b[at])} << 24 |
           std::uint32_t{static_cast<std::uint8_t>(b[at + 1])} << 16 |
           std::uint32_t{static_cast<std::uint8_t>(b[at + 2])} << 8 | static_cast<std::uint8_t>(b[at + 3]);
}
// Walks from the highest byte down, so for a bitmap pixel stored B, G, R with n = 3 the result is
// 0x00RRGGBB.
inline std::uint32_t little(std::string_view b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(k)]);
    return v;
}
// Picks whichever of left a, above b and upper-left c is nearest a+b-c, with ties going to a and
// then b. For a=10, b=20, c=15: p=15, pa=5, pb=5, pc=0, so c.
inline int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}
}  // namespace detail

inline PixelImage decodeBmp(std::string_view b) {
    using detail::little;
    if (b.size() < 54 || b.substr(0, 2) != "BM" || little(b, 28, 2) != 24) return {};
    const std::size_t offset = little(b, 10, 4);
    const int width = static_cast<int>(little(b, 18, 4)), height = static_cast<int>(little(b, 22, 4));
    const bool bottomUp = height > 0;
    const int rows = bottomUp ? height : -height;
    // Stored rows are padded to a multiple of four bytes; width 5 gives 15 bytes, and (15+3)&~3 =
    // 16.
    const std::size_t stride = (3 * static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
    if (width <= 0 || rows <= 0 || offset + stride * static_cast<std::size_t>(rows) > b.size()) return {};
    PixelImage out(width, rows);
    for (int y = 0; y < rows; ++y) {
        // A positive height means the file stores the bottom row first, so output row y comes from
        // stored row rows-1-y.
        const std::size_t at = offset + stride * static_cast<std::size_t>(bottomUp ? rows - 1 - y : y);
        for (int x = 0; x < width; ++x)
            out.row(y)[x] = 0xFF000000u | little(b, at + 3 * static_cast<std::size_t>(x), 3);
    }
    return out;
}

inline PixelImage decodePng(std::string_view b) {
    using detail::big;
    // 33 bytes is the 8-byte signature plus a 25-byte IHDR chunk, which is assumed to come first.
    if (b.size() < 33 || b.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return {};
    const int width = static_cast<int>(big(b, 16)), height = static_cast<int>(big(b, 20));
    const int depth = static_cast<std::uint8_t>(b[24]), colour = static_cast<std::uint8_t>(b[25]);
    if (depth != 8 || (colour != 2 && colour != 6) || b[28] != 0) return {};
    const int channels = colour == 2 ? 3 : 4;
    std::string packed;
    // Each chunk is length, type, data and CRC, so 12 + length bytes. IDAT data is concatenated
    // because one zlib stream may span chunks, and CRCs are not checked.
    for (std::size_t at = 8; at + 12 <= b.size();) {
        const std::uint32_t length = big(b, at);
        if (at + 12 + length > b.size()) return {};
        if (b.substr(at + 4, 4) == "IDAT") packed.append(b.substr(at + 8, length));
        at += 12 + length;
    }
    // Each row starts with a filter-type byte; width 10 in RGBA gives 41 bytes.
    const std::size_t rowBytes = 1 + static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::string raw(rowBytes * static_cast<std::size_t>(height), '\0');
    uLongf rawSize = static_cast<uLongf>(raw.size());
    // The stream must inflate to exactly the expected size.
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                   static_cast<uLong>(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return {};
    PixelImage out(width, height);
    // Starts as zeros, so the first row sees zero above it.
    std::string previous(rowBytes - 1, '\0');
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint8_t*>(raw.data() + rowBytes * static_cast<std::size_t>(y));
        const auto* up = reinterpret_cast<const std::uint8_t*>(previous.data());
        std::uint8_t* px = row + 1;
        // Unfiltering runs in place from left to right, so px[k - channels] is already rebuilt.
        // Filter 0 and unknown filters add nothing, and the sum wraps modulo 256.
        for (std::size_t k = 0; k + 1 < rowBytes; ++k) {
            const int a = k >= static_cast<std::size_t>(channels) ? px[k - channels] : 0;
            const int c = k >= static_cast<std::size_t>(channels) ? up[k - channels] : 0;
            const int add = row[0] == 1   ? a
                            : row[0] == 2 ? up[k]
                            : row[0] == 3 ? (a + up[k]) / 2
                            : row[0] == 4 ? detail::paeth(a, up[k], c)
                                          : 0;
            px[k] = static_cast<std::uint8_t>(px[k] + add);
        }
        previous.assign(reinterpret_cast<const char*>(px), rowBytes - 1);
        // Any alpha byte is ignored.
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = px + x * channels;
            out.row(y)[x] = 0xFF000000u | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        }
    }
    return out;
}

// By the file's first bytes.
inline PixelImage decodeImage(std::string_view bytes) {
    return bytes.substr(0, 2) == "BM" ? decodeBmp(bytes) : decodePng(bytes);
}
inline PixelImage readImage(const std::string& path) { return decodeImage(fileBytes(path)); }

}  // namespace gc::test
