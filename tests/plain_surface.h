#pragma once
#include <utility>

#include "runtime/image_surface.h"
#include "runtime/scaled_surface.h"

namespace gc {

// A surface that gives no stroke pixels: a card drawn on it takes the plain scan,
// one position after another, each stroke drawn as it comes. That is the
// definition the fast scan must match.
template <class Inner>
class PlainOver : public Surface {
public:
    template <class... Args>
    explicit PlainOver(Args&&... args) : image(std::forward<Args>(args)...) {}
    Inner image;
    int width() const override { return image.width(); }
    int height() const override { return image.height(); }
    void clear(Rgb c) override { image.clear(c); }
    void drawLine(float x1, float y1, float x2, float y2, Rgb c) override { image.drawLine(x1, y1, x2, y2, c); }
    void print(int x, int y, int points, Rgb c, std::string_view t) override { image.print(x, y, points, c, t); }
    Rgb point(int x, int y) const override { return image.point(x, y); }
    void setPoint(int x, int y, Rgb c) override { image.setPoint(x, y, c); }
};

// The card at scale 1.
class PlainSurface final : public PlainOver<ImageSurface> {
public:
    PlainSurface() : PlainOver(700, 525) {}
};

// A print surface: the plain scan draws each stroke on it as `scale`
// one-pixel lines, as it comes.
class PlainScaledSurface final : public PlainOver<ScaledSurface> {
public:
    explicit PlainScaledSurface(int scale) : PlainOver(700, 525, scale) {}
};

}  // namespace gc
