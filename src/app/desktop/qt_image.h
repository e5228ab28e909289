#pragma once
// The core's pictures as the toolkit's images, without copying: the QImage
// reads the PixelImage's own memory (both keep a pixel as one 0xFFRRGGBB
// word), so it must not outlive it, and it cannot be painted on.
#include <QImage>

#include "runtime/pixel_image.h"

namespace gc::desktop {

inline QImage qtView(const PixelImage& image) {
    return QImage(reinterpret_cast<const uchar*>(image.bits()), image.width(), image.height(),
                  static_cast<qsizetype>(image.width()) * 4, QImage::Format_RGB32);
}

}  // namespace gc::desktop
