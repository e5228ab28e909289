#pragma once
// A card's picture held as plain pixels in memory, without any toolkit: what
// a build for another platform can paint on. Text is not drawn (the caption
// is the front end's), so the pixels are the painting alone.
#include <cstdint>
#include <vector>

#include "runtime/platform.h"
#include "runtime/raster.h"

namespace gc {

class RasterSurface final : public Surface {
public:
    RasterSurface(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, 0xFF000000u) {}

    int width() const override { return width_; }
    int height() const override { return height_; }
    void clear(Rgb c) override { pixels_.assign(pixels_.size(), 0xFF000000u | c); }
    void drawLine(float x1, float y1, float x2, float y2, Rgb c) override {
        rasterLine(buffer(), x1, y1, x2, y2, 0xFF000000u | c);
    }
    void print(int, int, int, Rgb, std::string_view) override {}
    Rgb point(int x, int y) const override { return inside(x, y) ? at(x, y) & 0xFFFFFFu : black; }
    void setPoint(int x, int y, Rgb c) override {
        if (inside(x, y)) pixels_[index(x, y)] = 0xFF000000u | c;
    }
    std::vector<ScaledPixels> strokePixels() override { return {ScaledPixels{buffer(), 1}}; }

    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

private:
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }
    std::uint32_t at(int x, int y) const { return pixels_[index(x, y)]; }
    PixelBuffer buffer() { return PixelBuffer{pixels_.data(), width_, height_, width_}; }

    int width_, height_;
    std::vector<std::uint32_t> pixels_;
};

// The same pixels without access to them: a card painted on it takes the
// plain scan, one position after another, which the fast pass must match.
class PlainRasterSurface final : public Surface {
public:
    PlainRasterSurface(int width, int height) : inner(width, height) {}
    RasterSurface inner;

    int width() const override { return inner.width(); }
    int height() const override { return inner.height(); }
    void clear(Rgb c) override { inner.clear(c); }
    void drawLine(float x1, float y1, float x2, float y2, Rgb c) override { inner.drawLine(x1, y1, x2, y2, c); }
    void print(int x, int y, int points, Rgb c, std::string_view t) override { inner.print(x, y, points, c, t); }
    Rgb point(int x, int y) const override { return inner.point(x, y); }
    void setPoint(int x, int y, Rgb c) override { inner.setPoint(x, y, c); }
};

}  // namespace gc
