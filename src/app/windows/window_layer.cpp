#include "app/windows/window_layer.h"

#include <algorithm>

#include "runtime/image_surface.h"
#include "runtime/raster.h"

namespace gc::windows {

namespace {
// The window's own text: white, so that the "*" shows on black, in the
// caption's font at the size of the buttons' text.
constexpr int textPoints = 9;
constexpr int textHeight = 16;
}  // namespace

WindowLayer::WindowLayer(int width, int height, Repaint changed, Repaint repaintNow)
    : image_(width, height), changed_(std::move(changed)), repaintNow_(std::move(repaintNow)) {}

void WindowLayer::clear() {
    image_.fill(opaque(black));
    changed_({0, 0, image_.width(), image_.height()});
}

void WindowLayer::drawn(const LogicalRect& r) {
    unshownRect_ = unshown_
                       ? LogicalRect{std::min(unshownRect_.left, r.left), std::min(unshownRect_.top, r.top),
                                     std::max(unshownRect_.right, r.right), std::max(unshownRect_.bottom, r.bottom)}
                       : r;
    unshown_ = true;
    changed_(r);
}

void WindowLayer::drawLine(int x1, int y1, int x2, int y2, Rgb colour) {
    // The engine's own line rule, both ends included, as on Linux.
    rasterLine(image_.buffer(), static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
               static_cast<float>(y2), opaque(colour));
    drawn({std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1});
}

void WindowLayer::print(int x, int y, std::string_view text) {
    printText(image_.buffer(), x, y, textPoints, brightWhite, text);
    drawn({x, y, image_.width(), y + textHeight});
}

void WindowLayer::showNow() {
    if (!unshown_) return;
    unshown_ = false;
    repaintNow_(unshownRect_);
}

}  // namespace gc::windows
