#pragma once
// A short digest of a picture's rows, to compare pictures with the ones a
// build painted before: the first 16 hex digits of the SHA-256 of the pixels
// as 32-bit words 0xFFRRGGBB stored little-endian, rows top to bottom (what
// scripts/card_digests.py computes from a bitmap).
#include <algorithm>
#include <bit>
#include <string>

#include "runtime/pixel_image.h"
#include "runtime/sha256.h"

namespace gc::test {

// The first `rows` rows, or all of them.
inline std::string pictureDigest(const PixelImage& image, int rows = -1) {
    static_assert(std::endian::native == std::endian::little);
    Sha256 hash;
    const int count = rows < 0 ? image.height() : std::min(rows, image.height());
    for (int y = 0; y < count; ++y) hash.add(image.row(y), static_cast<std::size_t>(image.width()) * 4);
    return hash.finishHex(16);
}

// Whether two pictures of the same size agree in the rows [top, bottom).
inline bool sameRows(const PixelImage& a, const PixelImage& b, int top, int bottom) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = top; y < bottom && y < a.height(); ++y)
        if (!std::equal(a.row(y), a.row(y) + a.width(), b.row(y))) return false;
    return true;
}

}  // namespace gc::test
