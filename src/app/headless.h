#pragma once
// A card without a window: off-screen surfaces, no yield, and a name dialog
// that answers with a name given in advance. Used by the command-line tool,
// the benchmarks and the tests.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/card.h"
#include "app/headless_platform.h"
#include "runtime/image_surface.h"
#include "runtime/problem.h"
#include "runtime/scaled_surface.h"

namespace gc {

// The latest moment whose picture name still has a four-digit year:
// 9999-12-31 23:59:59 UTC.
inline constexpr std::int64_t lastSourceDate = 253402300799;

// SOURCE_DATE_EPOCH as given: no seconds when it is unset or empty; else a
// whole number of seconds since 1970 (UTC) up to lastSourceDate, or why not.
struct SourceDate {
    std::optional<std::int64_t> seconds;
    Problem problem;
};
SourceDate readSourceDate(const char* text);

// The clock a headless run uses: SOURCE_DATE_EPOCH (UTC) when it is set, so
// that runs can be repeated exactly, else the local clock. Throws
// std::invalid_argument when SOURCE_DATE_EPOCH is not a date it can use.
std::unique_ptr<Clock> headlessClock();

class HeadlessCard {
public:
    // Set-up, name, palette; the name must be acceptable. A scale above 1
    // draws the card that many times larger, for printing.
    explicit HeadlessCard(const std::string& name, std::vector<ParamSetting> overrides = {}, int scale = 1);

    Card& card() { return card_; }
    // The host the card yields to; null (the default) for none. It must
    // outlive the passes run with it.
    void setHost(Host* host) { host_.target = host; }
    // The picture as drawn, at its scale. (There is no way to the surface at
    // scale 1 alone: a larger card has none, and a caller that took it drew
    // nothing above scale 1.)
    const PixelImage& image() const { return scaled_ ? scaled_->image() : picture_->image(); }

private:
    std::unique_ptr<ImageSurface> picture_;
    std::unique_ptr<ScaledSurface> scaled_;
    NoCopy copy_;
    NoWindow window_;
    // Forwards to the host set, if any; without one a pass never waits.
    struct HostSlot final : Host {
        Host* target = nullptr;
        void yieldToEvents() override {
            if (target) target->yieldToEvents();
        }
        bool showsPictureAtNextYield() const override { return target && target->showsPictureAtNextYield(); }
    } host_;
    GivenName dialog_;
    std::unique_ptr<Clock> clock_;
    Card card_;
};

}  // namespace gc
