#pragma once
// A drawing surface held in memory as a PixelImage. Strokes go through the
// program's own rasteriser and text through the caption font (text_raster.h),
// so every machine and every target draws the same card.
#include "runtime/pixel_image.h"
#include "runtime/platform.h"
#include "runtime/raster.h"

namespace gc {

inline constexpr std::uint32_t opaque(Rgb c) { return 0xFF000000u | c; }

// Text as the surfaces print it: `points` at 96 dots per inch with the top
// of its line at (x, y), nothing of it above row y (a caption stays in its
// band, however tall its accents), clipped to the buffer.
void printText(const PixelBuffer& buf, int x, int y, int points, Rgb colour, std::string_view text);

class ImageSurface final : public Surface {
public:
    ImageSurface(int width, int height);

    int width() const override { return image_.width(); }
    int height() const override { return image_.height(); }
    void clear(Rgb colour) override;
    void drawLine(float x1, float y1, float x2, float y2, Rgb colour) override;
    void print(int x, int y, int points, Rgb colour, std::string_view text) override;
    Rgb point(int x, int y) const override;
    void setPoint(int x, int y, Rgb colour) override;

    std::vector<ScaledPixels> strokePixels() override { return {ScaledPixels{pixels(), 1}}; }

    const PixelImage& image() const { return image_; }
    PixelBuffer pixels() { return image_.buffer(); }

private:
    PixelImage image_;
};

}  // namespace gc
