#pragma once
// When the frames of a card's painting are taken, in its pass's yields and in
// time: the animated WebP's frames, and the moments the page shows the rows
// it paints itself.
#include <vector>

namespace gc {

inline constexpr int defaultAnimationSeconds = 3;
inline constexpr int maxAnimationSeconds = 20;
// Enough frames that the picture is seen to grow, more for longer ones, but
// not without end: every frame repeats the rows that the strokes of its new
// rows reach back into, so the file grows with the frames.
inline constexpr int minAnimationFrames = 40;
inline constexpr int maxAnimationFrames = 80;
inline constexpr int animationFramesPerSecond = 13;

struct FramePlan {
    std::vector<int> yields;  // ascending; yield k comes before row k is painted
    int endMs = 0;

    int frames() const { return static_cast<int>(yields.size()) + 1; }
    // Frames share the time evenly, to the millisecond; the last ends at endMs.
    int startMs(int frame) const { return frame * endMs / frames(); }
};

// A pass of yieldCount yields shown in `seconds` (1 to maxAnimationSeconds):
// the first frame at the first yield (the black picture), one at the last,
// the rest spread evenly between.
FramePlan planFrames(int seconds, int yieldCount);

}  // namespace gc
