#pragma once
// Logical pixels (96 dots per inch, the layout's unit) to the device pixels
// of a screen of the given resolution.
#include <algorithm>
#include <cmath>

namespace gc::windows {

inline constexpr int logicalDpi = 96;

inline int toDevice(int logical, int dpi) {
    return static_cast<int>(std::lround(logical * (dpi / double(logicalDpi))));
}

// The scale the picture is drawn at for a screen of this resolution: the
// next whole number at or above its ratio, so that the screen shows a card
// drawn at least as finely as its pixels (at 192 dpi exactly the scale 2
// card); a larger ratio is served by enlarging the largest.
inline constexpr int maxScreenScale = 4;
inline int screenScale(int dpi) {
    const double wanted = std::ceil(dpi / double(logicalDpi) - 1e-6);
    if (!(wanted > 1)) return 1;
    return static_cast<int>(std::min<double>(wanted, maxScreenScale));
}

}  // namespace gc::windows
