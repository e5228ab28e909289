#include "app/desktop/event_host.h"

#include <QCoreApplication>
#include <QTimer>

#include "render/scan.h"

namespace gc::desktop {

EventHost::EventHost(QWidget* picture, bool paced)
    : picture_(picture), paced_(paced), plan_(planFrames(defaultAnimationSeconds, scanRowLast + 1)) {}

void EventHost::beginPass() {
    ++pass_;
    yields_ = 0;
    framesShown_ = 0;
    finishing_ = false;
    sincePassBegan_.start();
}

bool EventHost::frameDue() const {
    return !finishing_ && picture_ && framesShown_ < static_cast<int>(plan_.yields.size()) &&
           plan_.yields[static_cast<std::size_t>(framesShown_)] == yields_;
}

void EventHost::yieldToEvents() {
    const bool frame = frameDue();
    const unsigned pass = pass_;
    const int shownFrame = framesShown_;
    // Counted before anything runs here: a pass begun inside this yield
    // starts its own count.
    ++yields_;
    if (frame) {
        ++framesShown_;
        if (paced_) waitUntil(plan_.startMs(shownFrame), pass);
        // A frame that waited while the painting was asked to finish is not
        // shown: the next picture on screen is the finished one.
        if (pass == pass_ && !finishing_ && picture_) picture_->repaint();
    }
    QCoreApplication::processEvents();
}

void EventHost::waitUntil(qint64 ms, unsigned pass) {
    QTimer wake;
    wake.setSingleShot(true);
    for (;;) {
        const qint64 left = ms - sincePassBegan_.elapsed();
        if (left <= 0 || finishing_ || pass != pass_) return;
        wake.start(static_cast<int>(left));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

}  // namespace gc::desktop
