#pragma once
// The picture as a window shows it. The card is always drawn at its own size:
// that is what is read back, copied and saved. On a screen with more device
// pixels than logical ones it is drawn a second time, `scale` times larger,
// the very pixels of a print-resolution card, so the screen shows it sharp.
#include <memory>

#include "runtime/image_surface.h"
#include "runtime/scaled_surface.h"

namespace gc {

class ScreenSurface final : public Surface {
public:
    ScreenSurface(int width, int height);

    // At a scale above 1 the surface gives both sets of stroke pixels, the
    // card's and the large copy's. Changing the scale starts the large copy
    // black; it must not happen during a pass.
    void setScale(int scale);
    int scale() const { return large_ ? large_->scale() : 1; }

    int width() const override { return card_.width(); }
    int height() const override { return card_.height(); }
    void clear(Rgb colour) override;
    void drawLine(float x1, float y1, float x2, float y2, Rgb colour) override;
    void print(int x, int y, int points, Rgb colour, std::string_view text) override;
    Rgb point(int x, int y) const override { return card_.point(x, y); }
    void setPoint(int x, int y, Rgb colour) override;
    std::vector<ScaledPixels> strokePixels() override;

    // The card at its own size.
    const PixelImage& image() const { return card_.image(); }
    // What the screen shows: the large copy, or the card itself at scale 1.
    const PixelImage& shown() const { return large_ ? large_->image() : card_.image(); }

private:
    ImageSurface card_;
    std::unique_ptr<ScaledSurface> large_;
};

}  // namespace gc
