#pragma once
// The scan's yield on the desktop: the window system handles what is pending
// (button presses run their commands here), and the picture is shown at the
// yields where the animated painting takes its frames, each frame no sooner
// than its time in the animation. The painting is so seen growing over a few
// seconds while the pass itself runs at full speed between frames.
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include "app/animation.h"
#include "runtime/platform.h"

namespace gc::desktop {

class EventHost final : public Host {
public:
    // paced: a frame waits for its time; otherwise frames follow each other
    // as fast as the pass goes (tests).
    EventHost(QWidget* picture, bool paced);

    // A picture pass begins: its frames are planned afresh, the first one the
    // black picture.
    void beginPass();
    // The painting under way is to be seen finished at once: no more frames
    // and no more waiting; the picture is shown when the pass ends.
    void finishNow() { finishing_ = true; }
    bool finishing() const { return finishing_; }

    void yieldToEvents() override;
    bool showsPictureAtNextYield() const override { return frameDue(); }

private:
    bool frameDue() const;
    // Handles events until the pass has run ms since it began, the painting
    // is to be finished at once, or another pass has begun.
    void waitUntil(qint64 ms, unsigned pass);

    QPointer<QWidget> picture_;
    bool paced_;
    FramePlan plan_;
    QElapsedTimer sincePassBegan_;
    unsigned pass_ = 0;
    int yields_ = 0;
    int framesShown_ = 0;
    bool finishing_ = true;  // no pass has begun
};

}  // namespace gc::desktop
