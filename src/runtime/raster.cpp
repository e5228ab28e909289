/*
 * Turns a clipped integer line into stores into a pixel buffer, and builds the float and wide
 * variants on it. clipWalk gives the start, the count, the directions and a fixed-point
 * accumulator and slope. rasterLine turns them into pointer steps. The wide variant repeats the
 * one-pixel line shifted across its longer axis.
 */
#include "runtime/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/line_walk.h"

namespace gc {

namespace {

// Walks `count` pixels from p: one major step each, plus a minor step
// whenever the fraction runs over. The directions are template arguments,
// which keeps the loop to a store and three additions.
template <int MajorSign, int MinorSign>
void walk(std::uint32_t* p, int count, std::ptrdiff_t s0, std::ptrdiff_t s1, std::uint32_t frac, std::uint32_t slope,
          std::uint32_t pixel) {
    const std::ptrdiff_t major = MajorSign * s0, minor = MinorSign * s1;
    for (int t = 0; t < count; ++t) {
        *p = pixel;
        const std::uint32_t f = frac + slope;
        // An unsigned wrap of frac + slope (f < frac) is the carry that adds the minor step.
        p += major + (f < frac ? minor : 0);
        frac = f;
    }
}

}  // namespace

void rasterLine(const PixelBuffer& buf, const ClipRect& c, const IntLine& l, std::uint32_t pixel) {
    const auto w = clipWalk(l, c);
    if (!w) return;
    std::uint32_t* p = buf.bits + w->y() * buf.stride + w->x();
    // Along x a step is one pixel and across rows it is the stride; y-major lines swap the two.
    const std::ptrdiff_t s0 = w->xMajor ? 1 : buf.stride, s1 = w->xMajor ? buf.stride : 1;
    // A slope with its upper 32 bits set means a minor step on every step.
    if (w->slope >> 32) {  // an exact diagonal
        const std::ptrdiff_t step = w->majorDir * s0 + w->minorDir * s1;
        for (int t = 0; t < w->count; ++t, p += step) *p = pixel;
        return;
    }
    const auto frac = static_cast<std::uint32_t>(w->acc), slope = static_cast<std::uint32_t>(w->slope);
    if (w->majorDir > 0)
        w->minorDir > 0 ? walk<1, 1>(p, w->count, s0, s1, frac, slope, pixel)
                        : walk<1, -1>(p, w->count, s0, s1, frac, slope, pixel);
    else
        w->minorDir > 0 ? walk<-1, 1>(p, w->count, s0, s1, frac, slope, pixel)
                        : walk<-1, -1>(p, w->count, s0, s1, frac, slope, pixel);
}

void rasterLine(const PixelBuffer& buf, float x1, float y1, float x2, float y2, std::uint32_t pixel) {
    if (const auto l = roundLine(x1, y1, x2, y2))
        rasterLine(buf, ClipRect{0, 0, buf.width - 1, buf.height - 1}, *l, pixel);
}

void rasterWideLine(const PixelBuffer& buf, const IntLine& l, int width, std::uint32_t pixel) {
    const ClipRect clip{0, 0, buf.width - 1, buf.height - 1};
    const bool xMajor = std::abs(l.x2 - l.x1) >= std::abs(l.y2 - l.y1);
    // Offsets run from -(width - 1) / 2 to width / 2: width 3 gives -1 to 1, width 4 gives -1 to
    // 2.
    for (int k = -(width - 1) / 2; k <= width / 2; ++k) {
        const IntLine side = xMajor ? IntLine{l.x1, l.y1 + k, l.x2, l.y2 + k} : IntLine{l.x1 + k, l.y1, l.x2 + k, l.y2};
        rasterLine(buf, clip, side, pixel);
    }
}

}  // namespace gc
