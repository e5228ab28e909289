#pragma once
// The pace at which the desktop programs show a card being painted: at the
// yields where the animated card takes its frames, each frame no sooner than
// its time in the animation, so that the painting is seen growing over a few
// seconds while the pass runs at full speed between frames. Toolkit-free:
// each program waits its own way, handling its events, for the time this
// gives.
#include <chrono>
#include <optional>

#include "app/animation.h"

namespace gc {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // A frame taken at a yield: the pass it shows and when it is due.
    struct Frame {
        unsigned pass;
        Clock::time_point due;
    };

    FramePacer();

    // A picture pass begins: its frames are counted afresh, the first one
    // the black picture.
    void beginPass();
    // The painting under way is to be seen finished at once: no more frames
    // and no more waiting; the picture is shown when the pass ends.
    void finishNow() { finishing_ = true; }
    bool finishing() const { return finishing_; }
    // The yield coming shows a frame.
    bool frameDue() const;
    // Counts the yield now taking place, before anything runs in it (a pass
    // begun inside it starts its own count); the frame it shows, if one is
    // due and there is a picture to show it on.
    std::optional<Frame> takeYield(bool pictureShown);
    // How long the frame still waits: nothing once its time has come, the
    // painting is to be finished at once, or another pass has begun.
    std::chrono::milliseconds waitLeft(const Frame& frame) const;
    // A frame that waited while the painting was asked to finish, or another
    // pass began, is not shown: the next picture on screen is a later one.
    bool stillShown(const Frame& frame) const { return frame.pass == pass_ && !finishing_; }
    // Frames taken by the pass under way or the last one.
    int framesTaken() const { return framesTaken_; }
    int framesPlanned() const { return static_cast<int>(plan_.yields.size()); }

private:
    FramePlan plan_;
    Clock::time_point passBegan_;
    unsigned pass_ = 0;
    int yields_ = 0;
    int framesTaken_ = 0;
    bool finishing_ = true;  // no pass has begun
};

}  // namespace gc
