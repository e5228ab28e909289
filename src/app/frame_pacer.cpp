/*
 * Counts a pass's yields and matches them against the frame plan; beginPass resets the count and
 * moves the pass number that stillShown and waitLeft compare frames with.
 */
#include "app/frame_pacer.h"

#include <algorithm>

#include "render/scan.h"

namespace gc {

FramePacer::FramePacer() : plan_(planFrames(defaultAnimationSeconds, scanRowLast + 1)) {}

void FramePacer::beginPass() {
    ++pass_;
    yields_ = 0;
    framesTaken_ = 0;
    finishing_ = false;
    passBegan_ = Clock::now();
}

bool FramePacer::frameDue() const {
    return !finishing_ && framesTaken_ < framesPlanned() &&
           plan_.yields[static_cast<std::size_t>(framesTaken_)] == yields_;
}

std::optional<FramePacer::Frame> FramePacer::takeYield(bool pictureShown) {
    const bool frame = pictureShown && frameDue();
    // The index is read before the count moves, so frame k is due startMs(k) after the pass began:
    // with 40 frames over 3000 ms, frame 1 is due at 75 ms.
    const int index = framesTaken_;
    ++yields_;
    if (!frame) return std::nullopt;
    ++framesTaken_;
    return Frame{pass_, passBegan_ + std::chrono::milliseconds(plan_.startMs(index))};
}

std::chrono::milliseconds FramePacer::waitLeft(const Frame& frame) const {
    if (!stillShown(frame)) return std::chrono::milliseconds(0);
    // Rounded up, so that a wait ends at or after the frame's time.
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(frame.due - Clock::now()),
                    std::chrono::milliseconds(0));
}

}  // namespace gc
