#pragma once
// Text drawn into a pixel buffer with the caption font: DejaVu Sans,
// compiled into the program so that every machine and every target draws
// the same caption. Shaped by HarfBuzz (kerning, combining marks, runs of
// right-to-left script in their visual order) and rasterised by FreeType
// with hinting, each glyph's coverage blended over what is below by this
// file's own code: the colour times the coverage plus the picture times the
// rest, rounded, per channel.
//
// A line of text is laid out left to right; a run of right-to-left script
// inside it (Hebrew, Arabic and the like) reads right to left in its place.
// Characters the font lacks show as its empty box. Safe to call from any
// thread; the font is shared, so calls take turns.
#include <cstdint>
#include <string_view>

#include "runtime/raster.h"

namespace gc {

// A text size in points as whole pixels at 96 dots per inch, rounded, so the
// size does not depend on any screen: 12 points are 16 pixels.
constexpr int textPixelSize(int points) { return (points * 96 + 36) / 72; }

// Draws `text` in `pixel` (0xFFRRGGBB) at `pixelSize` with the top of its
// line at (x, y); its baseline lies the font's ascent below. Only pixels
// inside `clip` change.
void drawText(const PixelBuffer& buf, const ClipRect& clip, int x, int y, int pixelSize, std::uint32_t pixel,
              std::string_view text);

// The advance of the whole text in pixels, as drawText lays it out: where
// the next text would start. Text that is not UTF-8 has its bad bytes
// counted as replacement characters, as drawText draws them.
int textWidth(std::string_view text, int pixelSize);

}  // namespace gc
