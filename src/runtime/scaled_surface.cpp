/*
 * Draws the card `scale_` times larger into one PixelImage. Every drawing call reaches the image
 * through pixels(), which also forgets the colour the image was cleared to, so a later clear
 * repaints. clear() alone records a uniform colour, so a repeated clear to the same colour costs
 * nothing.
 */
#include "runtime/scaled_surface.h"

#include "runtime/image_surface.h"

namespace gc {

ScaledSurface::ScaledSurface(int width, int height, int scale)
    : width_(width),
      height_(height),
      scale_(scale),
      image_(width * scale, height * scale, opaque(black)),
      clearedTo_(black) {}

PixelBuffer ScaledSurface::pixels() {
    // The caller gets a writable buffer and may change any pixel, so the image can no longer be
    // assumed uniform.
    clearedTo_.reset();
    return image_.buffer();
}

std::vector<ScaledPixels> ScaledSurface::strokePixels() { return {ScaledPixels{pixels(), scale_}}; }

void ScaledSurface::clear(Rgb colour) {
    if (clearedTo_ == colour) return;
    image_.fill(opaque(colour));
    clearedTo_ = colour;
}

void ScaledSurface::drawLine(float x1, float y1, float x2, float y2, Rgb colour) {
    const double s = scale_;  // single coordinates times a small whole number: exact in double
    // When roundLine yields nothing, pixels() is never called and a pending clear-skip stays
    // valid.
    if (const auto l = roundLine(x1 * s, y1 * s, x2 * s, y2 * s)) rasterWideLine(pixels(), *l, scale_, opaque(colour));
}

void ScaledSurface::print(int x, int y, int points, Rgb colour, std::string_view text) {
    printText(pixels(), x * scale_, y * scale_, points * scale_, colour, text);
}

Rgb ScaledSurface::point(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return black;
    // At scale 3 card point (2, 1) reads pixel (6, 3); the mask keeps the RGB bytes and drops the
    // alpha byte that opaque() set.
    return image_.pixel(x * scale_, y * scale_) & 0xFFFFFFu;
}

void ScaledSurface::setPoint(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    clearedTo_.reset();
    image_.setPixel(x * scale_, y * scale_, opaque(colour));
}

}  // namespace gc
