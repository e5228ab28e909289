/*
 * Hands a PixelImage's pixels to GDI as a top-down 32-bit DIB. SetDIBitsToDevice is used when the
 * target is exactly the image's size, and StretchDIBits otherwise: halftone smoothing when
 * reducing, plain pixel replication when enlarging.
 */
#include "app/windows/gdi_image.h"

namespace gc::windows {

void drawImage(HDC dc, const PixelImage& image, int x, int y, int width, int height) {
    if (image.empty()) return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = image.width();
    // A negative height makes row 0 the top row, as the image stores it.
    info.bmiHeader.biHeight = -image.height();  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (width == image.width() && height == image.height()) {
        SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(image.height()), image.bits(), &info, DIB_RGB_COLORS);
        return;
    }
    // Only the width decides whether the image counts as reduced.
    const bool reduced = width < image.width();
    SetStretchBltMode(dc, reduced ? HALFTONE : COLORONCOLOR);
    // Halftone stretching needs the brush origin reset after the mode is set.
    if (reduced) SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, x, y, width, height, 0, 0, image.width(), image.height(), image.bits(), &info, DIB_RGB_COLORS,
                  SRCCOPY);
}

}  // namespace gc::windows
