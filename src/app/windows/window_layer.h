#pragma once
// What is drawn on Form1 itself (the save marker, the caption's "*"), kept in
// a picture of the controls' extent in logical pixels, which the window
// paints as its background: it survives every repaint, also of the parts
// hidden while the window was restored.
#include <functional>

#include "runtime/pixel_image.h"
#include "runtime/platform.h"

namespace gc::windows {

struct LogicalRect {
    int left, top, right, bottom;  // right and bottom excluded
};

class WindowLayer final : public Window {
public:
    // changed: which part to repaint when the window can; repaintNow: which
    // part to repaint before showNow returns.
    using Repaint = std::function<void(const LogicalRect&)>;
    WindowLayer(int width, int height, Repaint changed, Repaint repaintNow);

    void drawLine(int x1, int y1, int x2, int y2, Rgb colour) override;
    void print(int x, int y, std::string_view text) override;
    void showNow() override;

    void clear();
    const PixelImage& image() const { return image_; }

private:
    void drawn(const LogicalRect& r);

    PixelImage image_;
    Repaint changed_;
    Repaint repaintNow_;
    bool unshown_ = false;
    LogicalRect unshownRect_{};
};

}  // namespace gc::windows
