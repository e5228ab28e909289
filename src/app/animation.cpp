#include "app/animation.h"

#include <algorithm>

#include "output/webp_file.h"

namespace gc {

namespace {

// Hands the picture to the animation at the planned yields, and tells the
// scan to have every row above painted by then.
class FrameTaker final : public Host {
public:
    FrameTaker(HeadlessCard& headless, const FramePlan& plan, WebpAnimation& animation)
        : headless_(headless), plan_(plan), animation_(animation) {}

    bool showsPictureAtNextYield() const override { return isPlanned(); }
    void yieldToEvents() override {
        if (isPlanned() && !animation_.add(headless_.image(), plan_.startMs(taken_++)))
            headless_.card().abandonPasses();
        ++yields_;
    }

private:
    bool isPlanned() const {
        return taken_ < static_cast<int>(plan_.yields.size()) && plan_.yields[static_cast<std::size_t>(taken_)] == yields_;
    }

    HeadlessCard& headless_;
    const FramePlan& plan_;
    WebpAnimation& animation_;
    int yields_ = 0;
    int taken_ = 0;
};

}  // namespace

Animation paintAnimation(HeadlessCard& headless, int seconds) {
    const int yieldCount = static_cast<int>(headless.card().state().vis.num()) + 1;
    const FramePlan plan = planFrames(seconds, yieldCount);
    // The frames are encoded on as many threads as the pass may use.
    WebpAnimation animation(headless.image().width(), headless.image().height(), headless.card().threads());
    FrameTaker taker(headless, plan, animation);
    headless.setHost(&taker);
    const bool finished = headless.card().newpicture();
    headless.setHost(nullptr);
    Animation out;
    if (finished && animation.add(headless.image(), plan.startMs(plan.frames() - 1)))
        out.bytes = animation.finish(plan.endMs);
    out.problem = animation.problem();
    if (out.bytes.empty() && !out.problem) out.problem = "the picture pass did not finish";
    out.frames = animation.frames();
    return out;
}

}  // namespace gc
