#include "runtime/image_surface.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#ifndef GREETCARD_FONT_FILE
#define GREETCARD_FONT_FILE "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif

namespace gc {

QImage blackImage(int width, int height) {
    constexpr std::size_t huge = std::size_t{2} << 20;
    const qsizetype stride = static_cast<qsizetype>(width) * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    // Small images, and any the memory cannot hold, are left to the toolkit.
    void* memory = bytes >= huge / 2 ? std::aligned_alloc(huge, (bytes + huge - 1) / huge * huge) : nullptr;
    QImage image;
    if (memory) {
#ifdef MADV_HUGEPAGE
        madvise(memory, (bytes + huge - 1) / huge * huge, MADV_HUGEPAGE);
#endif
        image = QImage(static_cast<uchar*>(memory), width, height, stride, QImage::Format_RGB32, std::free, memory);
    } else {
        image = QImage(width, height, QImage::Format_RGB32);
    }
    image.fill(opaque(black));
    return image;
}

ImageSurface::ImageSurface(int width, int height) : image_(blackImage(width, height)) {}

PixelBuffer pixelsOf(QImage& image) {
    return PixelBuffer{reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(),
                       image.bytesPerLine() / 4};
}

PixelBuffer ImageSurface::pixels() { return pixelsOf(image_); }

void ImageSurface::clear(Rgb colour) { image_.fill(opaque(colour)); }

void ImageSurface::drawLine(float x1, float y1, float x2, float y2, Rgb colour) {
    rasterLine(pixels(), x1, y1, x2, y2, opaque(colour));
}

QFont captionFont(int points) {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(GREETCARD_FONT_FILE));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    QFont font(family);
    // Points at the surface's 96 dots per inch, as whole pixels, so the size
    // does not depend on the screen the program runs on.
    font.setPixelSize((points * 96 + 36) / 72);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

void ImageSurface::print(int x, int y, int points, Rgb colour, std::string_view text) {
    printOn(image_, x, y, points, colour, text);
}

void ImageSurface::printOn(QImage& image, int x, int y, int points, Rgb colour, std::string_view text) {
    QPainter painter(&image);
    printWith(painter, x, y, points, colour, text);
}

void ImageSurface::printWith(QPainter& painter, int x, int y, int points, Rgb colour, std::string_view text) {
    const QFont font = captionFont(points);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(opaque(colour)));
    // Nothing is drawn above the top of the text line: a stack of combining
    // marks would otherwise paint over the picture above the caption.
    if (const QPaintDevice* device = painter.device())
        painter.setClipRect(QRect(0, y, device->width(), std::max(0, device->height() - y)));
    // (x, y) is the top of the text line; the painter wants the baseline.
    const int baseline = y + QFontMetrics(font).ascent();
    painter.drawText(QPoint(x, baseline), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

Rgb ImageSurface::point(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return black;
    return image_.pixel(x, y) & 0xFFFFFFu;
}

void ImageSurface::setPoint(int x, int y, Rgb colour) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    image_.setPixel(x, y, opaque(colour));
}

}  // namespace gc
