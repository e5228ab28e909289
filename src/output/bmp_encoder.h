#pragma once
// Windows bitmaps: 24 bits a pixel, rows bottom to top, each padded to four
// bytes, 96 dots per inch recorded, no compression. The bytes are the same
// as the toolkit's writer gave for a card.
#include "output/byte_sink.h"
#include "runtime/pixel_image.h"

namespace gc {

// False when the sink refuses a write or the image is empty.
bool writeBmp(ByteSink& out, const PixelImage& image);

}  // namespace gc
