#include "app/frame_plan.h"

#include <algorithm>

namespace gc {

FramePlan planFrames(int seconds, int yieldCount) {
    FramePlan plan;
    plan.endMs = seconds * 1000;
    const int frames = std::clamp(seconds * animationFramesPerSecond, minAnimationFrames, maxAnimationFrames);
    const int taken = std::clamp(frames - 1, 1, yieldCount);
    // With no more frames than yields the steps are at least one row, so no
    // yield is taken twice.
    for (int k = 0; k < taken; ++k) plan.yields.push_back(taken == 1 ? 0 : k * (yieldCount - 1) / (taken - 1));
    return plan;
}

}  // namespace gc
