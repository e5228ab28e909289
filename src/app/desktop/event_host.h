#pragma once
// The scan's yield on the desktop: the window system handles what is pending
// (button presses run their commands here), and the picture is shown at the
// yields where the animated painting takes its frames, each frame no sooner
// than its time in the animation. The painting is so seen growing over a few
// seconds while the pass itself runs at full speed between frames.
#include <QPointer>
#include <QWidget>

#include "app/frame_pacer.h"
#include "runtime/platform.h"

namespace gc::desktop {

class EventHost final : public Host {
public:
    // paced: a frame waits for its time; otherwise frames follow each other
    // as fast as the pass goes (tests).
    EventHost(QWidget* picture, bool paced);

    // A picture pass begins: its frames are planned afresh, the first one the
    // black picture.
    void beginPass() { pacer_.beginPass(); }
    // The painting under way is to be seen finished at once: no more frames
    // and no more waiting; the picture is shown when the pass ends.
    void finishNow() { pacer_.finishNow(); }
    bool finishing() const { return pacer_.finishing(); }

    void yieldToEvents() override;
    bool showsPictureAtNextYield() const override { return picture_ && pacer_.frameDue(); }

private:
    // Handles events until the frame's time, or until it is not to be shown.
    void waitFor(const FramePacer::Frame& frame);

    QPointer<QWidget> picture_;
    bool paced_;
    FramePacer pacer_;
};

}  // namespace gc::desktop
