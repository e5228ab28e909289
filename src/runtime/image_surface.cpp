/*
 * Draws into an in-memory pixel image. Each call makes its colour opaque and hands the image's
 * buffer to the shared line or text routine, and point() masks the alpha byte off again.
 */
#include "runtime/image_surface.h"

#include "runtime/text_raster.h"

namespace gc {

void printText(const PixelBuffer& buf, int x, int y, int points, Rgb colour, std::string_view text) {
    // The clip's top is row y, so no part of a glyph lands above the text's line.
    drawText(buf, ClipRect{0, y, buf.width - 1, buf.height - 1}, x, y, textPixelSize(points), opaque(colour), text);
}

ImageSurface::ImageSurface(int width, int height) : image_(width, height, opaque(black)) {}

void ImageSurface::clear(Rgb colour) { image_.fill(opaque(colour)); }

void ImageSurface::drawLine(float x1, float y1, float x2, float y2, Rgb colour) {
    rasterLine(pixels(), x1, y1, x2, y2, opaque(colour));
}

void ImageSurface::print(int x, int y, int points, Rgb colour, std::string_view text) {
    printText(pixels(), x, y, points, colour, text);
}

Rgb ImageSurface::point(int x, int y) const { return image_.pixel(x, y) & 0xFFFFFFu; }

void ImageSurface::setPoint(int x, int y, Rgb colour) { image_.setPixel(x, y, opaque(colour)); }

}  // namespace gc
