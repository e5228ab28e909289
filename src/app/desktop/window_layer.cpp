/*
 * Keeps the window's own drawing twice, image_ in window pixels and shown_ in device pixels, and
 * draws every line and text into both. Lines reach shown_ by copying each of their pixels to its
 * block of device pixels. Texts are drawn again at device resolution and remembered in printed_,
 * so setRatio can rebuild shown_ from image_ and print them afresh. Drawing gathers the changed
 * area in unshown_ and asks changed_ for a later repaint; showNow hands that area to repaintNow_
 * and starts over.
 */
#include "app/desktop/window_layer.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "runtime/image_surface.h"
#include "runtime/raster.h"

namespace gc::desktop {

namespace {

PixelBuffer pixelsOf(QImage& image) {
    // A view of the image's own memory, one 32-bit word per pixel, the row length given in words;
    // it must not outlive the image.
    return {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(), image.height(), image.bytesPerLine() / 4};
}

}  // namespace

WindowLayer::WindowLayer(QSize size, QFont font, QColor textColour, Repaint changed, Repaint repaintNow)
    : image_(size, QImage::Format_RGB32),
      shown_(size, QImage::Format_RGB32),
      font_(std::move(font)),
      textColour_(textColour),
      changed_(std::move(changed)),
      repaintNow_(std::move(repaintNow)) {
    image_.fill(opaque(black));
    shown_.fill(opaque(black));
}

// Rounds v times the ratio to the nearest whole number: at 1.5 the edges of 0, 1 and 2 are 0, 2
// and 3, so pixel 0 covers two device pixels and pixel 1 one, with no gap or overlap.
int WindowLayer::deviceEdge(int v) const { return static_cast<int>(std::floor(v * ratio_ + 0.5)); }

QRect WindowLayer::deviceRect(const QRect& r) const {
    // QRect's right and bottom are inclusive, so the far edge is taken of the next pixel, less
    // one: 700 wide at ratio 1.5 gives device columns 0 to 1049.
    return QRect(QPoint(deviceEdge(r.left()), deviceEdge(r.top())),
                 QPoint(deviceEdge(r.right() + 1) - 1, deviceEdge(r.bottom() + 1) - 1));
}

void WindowLayer::clear() {
    image_.fill(opaque(black));
    shown_.fill(opaque(black));
    // Forgotten texts are not printed again by a later setRatio.
    printed_.clear();
    changed_(image_.rect());
}

void WindowLayer::cover(QSize size) {
    // Never shrinks: each side keeps the larger of the two, and a size already covered changes
    // nothing.
    const QSize wanted = image_.size().expandedTo(size);
    if (wanted == image_.size()) return;
    QImage grown(wanted, QImage::Format_RGB32);
    grown.fill(opaque(black));
    // The temporary painter ends at the semicolon, before the image it paints on is moved.
    QPainter(&grown).drawImage(0, 0, image_);
    image_ = std::move(grown);
    QImage grownShown(deviceRect(image_.rect()).size(), QImage::Format_RGB32);
    grownShown.fill(opaque(black));
    grownShown.setDevicePixelRatio(ratio_);
    QPainter(&grownShown).drawImage(0, 0, shown_);
    shown_ = std::move(grownShown);
}

void WindowLayer::setRatio(qreal ratio) {
    // Zero, negative and NaN ratios, and the ratio already in use, are ignored.
    if (!(ratio > 0) || ratio == ratio_) return;
    ratio_ = ratio;
    shown_ = QImage(deviceRect(image_.rect()).size(), QImage::Format_RGB32);
    shown_.setDevicePixelRatio(ratio_);
    // The new shown_ starts undefined; enlarging the whole layer fills every device pixel, texts
    // included, but as blocks.
    enlargeArea(image_.rect());
    // The texts lie on the background (the "*" in the corner, away from the
    // save marker), so clearing their places to it and printing them afresh
    // gives what printing at this resolution gave.
    const QFontMetrics metrics(font_);
    // Every place is cleared before any text is printed, so clearing one text cannot wipe part of
    // another that overlaps it.
    for (const Printed& p : printed_) {
        const QRect place(p.at, QSize(metrics.horizontalAdvance(p.text) + 1, metrics.height()));
        QPainter(&shown_).fillRect(place, opaque(black));
    }
    for (const Printed& p : printed_) printShown(p);
}

void WindowLayer::enlargeArea(const QRect& area) {
    const QRect within = area & image_.rect();
    // At ratio 2 window pixel (3, 4) fills device columns 6 and 7 of rows 8 and 9; the minimums
    // keep the last edges inside shown_.
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image_.constScanLine(y));
        const int top = deviceEdge(y), bottom = std::min(deviceEdge(y + 1), shown_.height());
        for (int x = within.left(); x <= within.right(); ++x) {
            const int left = deviceEdge(x), right = std::min(deviceEdge(x + 1), shown_.width());
            for (int dy = top; dy < bottom; ++dy) {
                auto* to = reinterpret_cast<QRgb*>(shown_.scanLine(dy));
                std::fill(to + left, to + right, from[x]);
            }
        }
    }
}

void WindowLayer::drawLine(int x1, int y1, int x2, int y2, Rgb colour) {
    // The engine's own line rule, so the marker covers the same pixels as
    // the strokes would: both end points included.
    rasterLine(pixelsOf(image_), static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
               static_cast<float>(y2), opaque(colour));
    // The line's inclusive bounding box, in window pixels.
    const QRect drawn(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2)));
    // The same pixels at the screen's resolution: the line is drawn again
    // into a scratch image of its extent, which tells which they are.
    QImage scratch(drawn.size(), QImage::Format_RGB32);
    scratch.fill(0);
    constexpr std::uint32_t mark = 0xFFFFFFFF;
    // The same line moved to the box's origin marks exactly the pixels rasterLine sets, so only
    // those are copied to shown_, not the whole box; (2, 5) to (6, 5) gives a 5 by 1 scratch.
    rasterLine(pixelsOf(scratch), static_cast<float>(x1 - drawn.left()), static_cast<float>(y1 - drawn.top()),
               static_cast<float>(x2 - drawn.left()), static_cast<float>(y2 - drawn.top()), mark);
    for (int y = 0; y < scratch.height(); ++y)
        for (int x = 0; x < scratch.width(); ++x)
            if (scratch.pixel(x, y) == mark) enlargeArea(QRect(drawn.left() + x, drawn.top() + y, 1, 1));
    // Gathered for showNow, while changed_ asks for a repaint when one can be done.
    unshown_ |= drawn;
    changed_(drawn);
}

void WindowLayer::printShown(const Printed& p) {
    const QFontMetrics metrics(font_);
    QPainter painter(&shown_);
    painter.setFont(font_);
    painter.setPen(textColour_);
    // The baseline goes at the top plus the ascent, so p.at is the text's top-left corner; on
    // shown_, whose device pixel ratio is set, the painter works in window pixels.
    painter.drawText(QPoint(p.at.x(), p.at.y() + metrics.ascent()), p.text);
}

void WindowLayer::print(int x, int y, std::string_view text) {
    const Printed p{QPoint(x, y), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))};
    const QFontMetrics metrics(font_);
    {
        QPainter painter(&image_);
        painter.setFont(font_);
        painter.setPen(textColour_);
        painter.drawText(QPoint(x, y + metrics.ascent()), p.text);
    }
    printShown(p);
    // The same text at the same place is kept once, so setRatio does not print it twice.
    if (std::find(printed_.begin(), printed_.end(), p) == printed_.end()) printed_.push_back(p);
    // One pixel wider than the advance, the same box setRatio clears.
    const QRect drawn(x, y, metrics.horizontalAdvance(p.text) + 1, metrics.height());
    unshown_ |= drawn;
    changed_(drawn);
}

void WindowLayer::showNow() {
    // Nothing drawn since the last call: no repaint.
    if (unshown_.isEmpty()) return;
    repaintNow_(unshown_);
    unshown_ = QRegion();
}

}  // namespace gc::desktop
