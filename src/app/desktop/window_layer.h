#pragma once
// What is drawn on Form1 itself (the save marker, the caption's "*"). The
// window keeps it in an image and paints that image as its background, so it
// survives every repaint, also of the parts hidden while the window was
// restored. It is kept twice: in window pixels, as the program draws it, and
// at the screen's resolution, as it is shown: each line pixel the block of
// device pixels it covers, the text drawn at that resolution, so neither is
// enlarged from window pixels (blocky at ratio 2, blurred at 1.5).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRegion>
#include <functional>
#include <vector>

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
    // Device pixels per window pixel of the screen the window is on; what
    // was drawn is drawn again at the new resolution.
    void setRatio(qreal ratio);

    // In window pixels.
    const QImage& image() const { return image_; }
    // At the screen's resolution (its device pixel ratio set).
    const QImage& shown() const { return shown_; }

private:
    struct Printed {
        QPoint at;
        QString text;
        bool operator==(const Printed&) const = default;
    };
    // The edge in device pixels of window pixel v.
    int deviceEdge(int v) const;
    QRect deviceRect(const QRect& r) const;
    // Fills the device pixels of the window pixels of `area` as they are in
    // image_.
    void enlargeArea(const QRect& area);
    void printShown(const Printed& p);

    QImage image_;
    QImage shown_;
    qreal ratio_ = 1;
    // Every text printed since the layer was cleared, once; the lines are in
    // image_ itself.
    std::vector<Printed> printed_;
    QFont font_;
    QColor textColour_;
    Repaint changed_;
    Repaint repaintNow_;
    QRegion unshown_;  // drawn since the last showNow
};

}  // namespace gc::desktop
