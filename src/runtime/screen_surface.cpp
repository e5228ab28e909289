/*
 * Forwards every drawing call to the card-sized surface and, while a scale above 1 is set, to a
 * scaled copy, so both receive the same strokes in the same order. Reads always come from the
 * card.
 */
#include "runtime/screen_surface.h"

namespace gc {

ScreenSurface::ScreenSurface(int width, int height) : card_(width, height) {}

void ScreenSurface::setScale(int scale) {
    if (scale == this->scale()) return;
    // Setting the current scale again keeps the existing copy and its pixels; any scale of 1 or
    // less drops the copy.
    large_ = scale > 1 ? std::make_unique<ScaledSurface>(width(), height(), scale) : nullptr;
}

void ScreenSurface::clear(Rgb colour) {
    card_.clear(colour);
    if (large_) large_->clear(colour);
}

void ScreenSurface::drawLine(float x1, float y1, float x2, float y2, Rgb colour) {
    card_.drawLine(x1, y1, x2, y2, colour);
    if (large_) large_->drawLine(x1, y1, x2, y2, colour);
}

void ScreenSurface::print(int x, int y, int points, Rgb colour, std::string_view text) {
    card_.print(x, y, points, colour, text);
    if (large_) large_->print(x, y, points, colour, text);
}

void ScreenSurface::setPoint(int x, int y, Rgb colour) {
    card_.setPoint(x, y, colour);
    if (large_) large_->setPoint(x, y, colour);
}

std::vector<ScaledPixels> ScreenSurface::strokePixels() {
    std::vector<ScaledPixels> out = card_.strokePixels();
    // ScaledSurface returns exactly one entry, so the card's pixels come first and the large
    // copy's second.
    if (large_) out.push_back(large_->strokePixels().front());
    return out;
}

}  // namespace gc
