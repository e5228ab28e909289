#pragma once
// A picture in memory that owns its pixels: 32-bit words 0xFFRRGGBB, rows
// one after another without gaps. The card, a print and every frame of an
// animation are one of these; the rasteriser, the caption and the encoders
// work on its PixelBuffer view, and a window toolkit can show it in place.
//
// A large picture lies in huge pages where the system offers them: fresh
// memory is taken a page at a time, and a card in 4 KB pages takes hundreds
// of page faults (a print, tens of thousands).
#include <cstdint>
#include <memory>

#include "runtime/raster.h"

namespace gc {

inline constexpr std::uint32_t opaqueBlack = 0xFF000000u;

class PixelImage {
public:
    // An empty picture: no pixels.
    PixelImage() = default;
    // Every pixel `fill`. Throws std::bad_alloc when the memory is not there.
    PixelImage(int width, int height, std::uint32_t fill = opaqueBlack);

    PixelImage(PixelImage&&) noexcept = default;
    PixelImage& operator=(PixelImage&&) noexcept = default;
    // Copies are made on purpose only (copy()), never by accident: a print
    // is over a hundred megabytes.
    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;
    PixelImage copy() const;

    bool empty() const { return !bits_; }
    int width() const { return width_; }
    int height() const { return height_; }
    std::uint32_t* row(int y) { return bits_.get() + static_cast<std::ptrdiff_t>(y) * width_; }
    const std::uint32_t* row(int y) const { return bits_.get() + static_cast<std::ptrdiff_t>(y) * width_; }
    std::uint32_t* bits() { return bits_.get(); }
    const std::uint32_t* bits() const { return bits_.get(); }
    std::size_t byteCount() const { return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4; }

    PixelBuffer buffer() { return PixelBuffer{bits_.get(), width_, height_, width_}; }
    void fill(std::uint32_t pixel);
    // Outside the picture: reads opaque black, writes nothing.
    std::uint32_t pixel(int x, int y) const;
    void setPixel(int x, int y, std::uint32_t pixel);

    // Same size and the same pixels.
    friend bool operator==(const PixelImage& a, const PixelImage& b);

private:
    struct Free {
        void operator()(std::uint32_t* p) const;
    };
    std::unique_ptr<std::uint32_t[], Free> bits_;
    int width_ = 0, height_ = 0;
};

}  // namespace gc
