#include "app/desktop/picture_box.h"

#include <QKeyEvent>
#include <QMouseEvent>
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

PictureBox::PictureBox(const ScreenSurface& surface, QWidget* parent, std::function<void()> finishPainting)
    : QWidget(parent), surface_(surface), finishPainting_(std::move(finishPainting)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::TabFocus);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) finishPainting_();
    QWidget::mousePressEvent(event);
}

void PictureBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: finishPainting_(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void PictureBox::focusInEvent(QFocusEvent* event) {
    if (parentWidget()) parentWidget()->update(focusRing());
    QWidget::focusInEvent(event);
}

void PictureBox::focusOutEvent(QFocusEvent* event) {
    if (parentWidget()) parentWidget()->update(focusRing());
    QWidget::focusOutEvent(event);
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
