/*
 * Carries out the desktop yield. When the pacer has a frame due, it may wait for the frame's time
 * while still handling events, then repaints the picture if the frame is still to be shown. It
 * always ends by handling pending events.
 */
#include "app/desktop/event_host.h"

#include <QCoreApplication>
#include <QTimer>

namespace gc::desktop {

EventHost::EventHost(QWidget* picture, bool paced) : picture_(picture), paced_(paced) {}

void EventHost::yieldToEvents() {
    if (const auto frame = pacer_.takeYield(picture_ != nullptr)) {
        if (paced_) waitFor(*frame);
        // The wait handles events, which may finish the painting at once, so the frame is checked
        // again.
        if (pacer_.stillShown(*frame) && picture_) picture_->repaint();
    }
    QCoreApplication::processEvents();
}

void EventHost::waitFor(const FramePacer::Frame& frame) {
    QTimer wake;
    wake.setSingleShot(true);
    for (;;) {
        const auto left = pacer_.waitLeft(frame);
        if (left.count() <= 0) return;
        // The timer's firing ends the blocking wait below, so the loop checks the time left again.
        wake.start(left);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace gc::desktop
