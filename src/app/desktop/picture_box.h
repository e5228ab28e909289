#pragma once
// Shows a drawing surface held in memory: Picture1 on the window. On a screen
// with N device pixels per logical pixel it shows the surface's N times
// larger copy pixel for pixel, and at a ratio between whole numbers the next
// larger copy, smoothly reduced. A click on it, or Enter or Space while it
// has the keyboard focus, asks for the painting to be shown finished at once;
// its focus is shown by a ring that the window draws around it.
#include <QWidget>
#include <functional>

#include "runtime/screen_surface.h"

namespace gc::desktop {

// The scale a picture is drawn at for a screen of this device pixel ratio;
// a larger ratio is served by smoothly enlarging the largest scale.
inline constexpr int maxScreenScale = 4;
int screenScale(double devicePixelRatio);

class PictureBox final : public QWidget {
public:
    PictureBox(const ScreenSurface& surface, QWidget* parent, std::function<void()> finishPainting);

    // Where the focus ring goes, in the parent's coordinates: around the
    // picture, on the window's margin, so that it hides none of the picture.
    QRect focusRing() const { return geometry().adjusted(-2, -2, 2, 2); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    const ScreenSurface& surface_;
    std::function<void()> finishPainting_;
};

}  // namespace gc::desktop
