#include "app/desktop/card_print.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <exception>
#include <memory>

#include "app/desktop/qt_image.h"
#include "app/headless.h"

namespace gc::desktop {

namespace {
// The command-line tool's largest scale: a 5600 x 4200 card, about 94 MB.
constexpr int maxPrintScale = 8;
}  // namespace

QRect fittedCardRect(const QRect& area, QSize card) {
    const QSize fitted = card.scaled(area.size(), Qt::KeepAspectRatio);
    return {area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
            fitted.width(), fitted.height()};
}

int printScale(QSize target, QSize card, int maxScale) {
    if (card.isEmpty()) return 1;
    const int across = (target.width() + card.width() - 1) / card.width();
    const int down = (target.height() + card.height() - 1) / card.height();
    return std::clamp(std::max(across, down), 1, maxScale);
}

std::string printCard(QPrinter& printer, const std::string& name) {
    std::unique_ptr<HeadlessCard> headless;
    QPainter painter;
    if (!painter.begin(&printer)) return "the printer could not be started";
    // Device pixels of the printable area, at the printer's resolution.
    const QRect target = fittedCardRect(painter.viewport(), QSize(pictureWidth, pictureHeight));
    if (target.isEmpty()) {
        painter.end();
        return "the page has no room for the card";
    }
    try {
        headless = std::make_unique<HeadlessCard>(
            name, std::vector<ParamSetting>{},
            printScale(target.size(), QSize(pictureWidth, pictureHeight), maxPrintScale));
        headless->card().newpicture();
    } catch (const std::exception& e) {
        painter.end();
        return e.what();
    }
    const QImage card = qtView(headless->image());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A print file otherwise keeps the picture as a JPEG, whose blocks blur
    // the thin strokes.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // Reduced here, so that the page holds the card at the printer's own
    // resolution; a printer finer than the largest scale enlarges it itself.
    if (card.width() > target.width())
        painter.drawImage(target.topLeft(), card.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        painter.drawImage(QRectF(target), card);
    if (!painter.end()) return "the printer did not take the page";
    return {};
}

}  // namespace gc::desktop
