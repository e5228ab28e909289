/*
 * Allocates, fills, copies and compares the pixel storage of PixelImage. Every buffer comes from
 * allocateAligned and goes back through the Free deleter's freeAligned, so large and small
 * pictures share one release path. Large requests are rounded up to whole huge pages and advised
 * for them. Smaller ones, or large ones the huge-page allocation cannot hold, fall back to
 * ordinary aligned memory, and only that fallback throws.
 */
#include "runtime/pixel_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/os.h"

namespace gc {

namespace {

// Two mebibytes; a request of at least half of it, one mebibyte, tries huge pages.
constexpr std::size_t huge = std::size_t{2} << 20;

std::uint32_t* allocatePixels(std::size_t bytes) {
    if (bytes >= huge / 2) {
        // Rounds up to whole huge pages: a picture of 3 MiB takes 4 MiB.
        const std::size_t rounded = (bytes + huge - 1) / huge * huge;
        if (void* memory = allocateAligned(huge, rounded)) {
            adviseHugePages(memory, rounded);
            return static_cast<std::uint32_t*>(memory);
        }
    }
    // Small pictures, and any the huge pages cannot hold, in ordinary memory
    // (aligned too, since one call must free both).
    void* memory = allocateAligned(alignof(std::max_align_t), bytes ? bytes : 1);
    if (!memory) throw std::bad_alloc();
    return static_cast<std::uint32_t*>(memory);
}

}  // namespace

void PixelImage::Free::operator()(std::uint32_t* p) const { freeAligned(p); }

PixelImage::PixelImage(int width, int height, std::uint32_t fill) {
    // A width or height of zero or less leaves the empty default picture, with zero sizes and no
    // storage.
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    bits_.reset(allocatePixels(byteCount()));
    this->fill(fill);
}

PixelImage PixelImage::copy() const {
    PixelImage out;
    if (empty()) return out;
    out.width_ = width_;
    out.height_ = height_;
    out.bits_.reset(allocatePixels(byteCount()));
    std::memcpy(out.bits_.get(), bits_.get(), byteCount());
    return out;
}

void PixelImage::fill(std::uint32_t pixel) {
    std::fill_n(bits_.get(), static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), pixel);
}

std::uint32_t PixelImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return opaqueBlack;
    return row(y)[x];
}

void PixelImage::setPixel(int x, int y, std::uint32_t pixel) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    row(y)[x] = pixel;
}

bool operator==(const PixelImage& a, const PixelImage& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_) return false;
    // Two empty pictures compare equal without touching their null storage.
    return a.empty() || std::memcmp(a.bits(), b.bits(), a.byteCount()) == 0;
}

}  // namespace gc
