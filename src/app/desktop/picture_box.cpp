#include "app/desktop/picture_box.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/desktop/qt_image.h"

namespace gc::desktop {

int screenScale(double devicePixelRatio) {
    // A ratio a hair above a whole number comes from rounding, not a screen.
    const double wanted = std::ceil(devicePixelRatio - 1e-6);
    if (!(wanted > 1)) return 1;  // also NaN
    return static_cast<int>(std::min<double>(wanted, maxScreenScale));
}

PictureBox::PictureBox(const ScreenSurface& surface, QWidget* parent) : QWidget(parent), surface_(surface) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    const int scale = surface_.scale();
    if (scale == 1 && devicePixelRatioF() == 1) {
        painter.drawImage(area, qtView(surface_.image()), area);
        return;
    }
    // At the ratio the copy was drawn for this is a plain copy; otherwise the
    // copy is resized, smoothly rather than in blocks.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, devicePixelRatioF() != scale);
    const QRectF source(area.x() * scale, area.y() * scale, area.width() * scale, area.height() * scale);
    painter.drawImage(QRectF(area), qtView(surface_.shown()), source);
}

}  // namespace gc::desktop
