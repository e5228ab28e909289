#pragma once
// The core's pictures on a device context: a PixelImage's words 0xFFRRGGBB
// are a top-down 32-bit DIB as they lie, so they are shown in place.
#include <windows.h>

#include "runtime/pixel_image.h"

namespace gc::windows {

// Draws the whole of image into the rectangle (x, y, width, height) of dc:
// pixel for pixel at its own size, else resized (smoothly where it is
// reduced, in blocks where it is enlarged, which keeps thin lines sharp).
void drawImage(HDC dc, const PixelImage& image, int x, int y, int width, int height);

}  // namespace gc::windows
