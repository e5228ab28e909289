#pragma once
// The painting of a card as an animation: frames taken at chosen yields of
// its picture pass, each the picture exactly as the window would show it at
// that row, and the finished card with its caption last.
#include <string>
#include <vector>

#include "app/frame_plan.h"
#include "app/headless.h"
#include "runtime/problem.h"

namespace gc {

struct Animation {
    std::string bytes;    // the WebP file; empty on failure
    Problem problem;
    int frames = 0;
};

// Runs the card's picture pass and returns it as an animated WebP that plays
// once and keeps showing the finished card.
Animation paintAnimation(HeadlessCard& headless, int seconds);

}  // namespace gc
