#pragma once
// What is drawn on Form1 itself (the save marker, the caption's "*"). The
// window keeps it in an image and paints that image as its background, so it
// survives every repaint, also of the parts hidden while the window was
// restored.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <functional>

#include "runtime/platform.h"

namespace gc::desktop {

class WindowLayer final : public Window {
public:
    // changed is told which part of the window to repaint when it can;
    // repaintNow, which part to repaint before showNow returns.
    using Repaint = std::function<void(const QRegion&)>;
    WindowLayer(QSize size, QFont font, QColor textColour, Repaint changed, Repaint repaintNow);

    void drawLine(int x1, int y1, int x2, int y2, Rgb colour) override;
    void print(int x, int y, std::string_view text) override;
    void showNow() override;

    // Fills the layer with the background colour.
    void clear();
    // Grows the layer to cover size at least; what is drawn stays.
    void cover(QSize size);

    const QImage& image() const { return image_; }

private:
    QImage image_;
    QFont font_;
    QColor textColour_;
    Repaint changed_;
    Repaint repaintNow_;
    QRegion unshown_;  // drawn since the last showNow
};

}  // namespace gc::desktop
