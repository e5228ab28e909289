#pragma once
// Shows a drawing surface held in memory: Picture1 on the window. On a screen
// with N device pixels per logical pixel it shows the surface's N times
// larger copy pixel for pixel, and at a ratio between whole numbers the next
// larger copy, smoothly reduced.
#include <QWidget>

#include "runtime/screen_surface.h"

namespace gc::desktop {

// The scale a picture is drawn at for a screen of this device pixel ratio;
// a larger ratio is served by smoothly enlarging the largest scale.
inline constexpr int maxScreenScale = 4;
int screenScale(double devicePixelRatio);

class PictureBox final : public QWidget {
public:
    PictureBox(const ScreenSurface& surface, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const ScreenSurface& surface_;
};

}  // namespace gc::desktop
