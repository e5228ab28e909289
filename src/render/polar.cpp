#include <cmath>
#include <cstddef>
#include <limits>

#include "render/pipeline.h"
#include "runtime/calc.h"

namespace gc {

PixelTrig pixelTrig(const PictureState& s) {
    return PixelTrig{std::sin(s.r.num()), std::cos(s.r.num()), std::sin(s.fit.num()), std::cos(s.fit.num())};
}

namespace {

// polarpos for L independent states, statement by statement: each library
// call of one state sits next to the same call of the others, so the
// processor works on them together instead of waiting for each in turn.
// With DeferFi the last statement is left undone: its quotient goes to q[l],
// NaN where the division fails (fi then keeps its value).
template <std::size_t L, bool DeferFi = false>
void polarLanes(PictureState* const (&s)[L], PixelTrig (&t)[L], double* q = nullptr) {
    double xd[L], yd[L];
    for (std::size_t l = 0; l < L; ++l) {
        let(s[l]->fi1, N(s[l]->fi1) + N(s[l]->korakfi1), Kind::Double);
        let(s[l]->fit, N(s[l]->fi0) + N(s[l]->fi1), Kind::Double);
    }
    for (std::size_t l = 0; l < L; ++l) {
        t[l].sinFit = std::sin(s[l]->fit.num());
        t[l].cosFit = std::cos(s[l]->fit.num());
    }
    for (std::size_t l = 0; l < L; ++l) {
        double cx = 0, cy = 0;
        xd[l] = 0, yd[l] = 0;
        let(cx, N(s[l]->r0) * N(t[l].cosFit));
        let(cy, N(s[l]->r0) * N(t[l].sinFit));
        let(xd[l], N(cx) - N(s[l]->x));
        let(yd[l], N(cy) - N(s[l]->y));
        let(s[l]->r, sqrt(N(xd[l]) * N(xd[l]) + N(yd[l]) * N(yd[l])), Kind::Double);
    }
    for (std::size_t l = 0; l < L; ++l) {
        t[l].sinR = std::sin(s[l]->r.num());
        t[l].cosR = std::cos(s[l]->r.num());
    }
    // The arctangent of the quotient, not a four-quadrant angle; where xd is 0
    // the division fails and fi keeps the previous pixel's value.
    if constexpr (DeferFi) {
        for (std::size_t l = 0; l < L; ++l) {
            const N quotient = N(yd[l]) / N(xd[l]);
            // atan fails exactly where its argument is not a good number.
            q[l] = quotient.ok && std::isfinite(quotient.v) ? quotient.v : std::numeric_limits<double>::quiet_NaN();
        }
    } else {
        for (std::size_t l = 0; l < L; ++l) let(s[l]->fi, atan(N(yd[l]) / N(xd[l])), Kind::Double);
    }
}

}  // namespace

PixelTrig polarpos(PictureState& s) {
    PictureState* const lanes[1] = {&s};
    PixelTrig t[1];
    polarLanes(lanes, t);
    return t[0];
}

PlotLocals runPosition(PictureState& s) {
    const PixelTrig t = polarpos(s);
    calcba(s, t);
    calcrgb(s, t);
    calcbarva(s, t);
    return plotLocals(s, t);
}

PlotLocals runPosition(PictureState& s, const AxisTrig& axes) {
    const PixelTrig t = polarpos(s);
    calcba(s, t, axes);
    calcrgb(s, t);
    calcbarva(s, t);
    return plotLocals(s, t);
}

template <std::size_t L>
void runPositions(PictureState* const (&s)[L], const AxisTrig* const (&axes)[L], PlotLocals* const (&p)[L],
                  double (*fiQuotients)[L]) {
    PixelTrig t[L];
    if (fiQuotients)
        polarLanes<L, true>(s, t, *fiQuotients);
    else
        polarLanes(s, t);
    const PixelTrig* tp[L];
    for (std::size_t l = 0; l < L; ++l) tp[l] = &t[l];
    for (std::size_t l = 0; l < L; ++l) calcba(*s[l], t[l], *axes[l]);
    for (std::size_t l = 0; l < L; ++l) calcrgb(*s[l], t[l]);
    for (std::size_t l = 0; l < L; ++l) calcbarva(*s[l], t[l]);
    plotLocalsLanes(s, tp, p);
}

template void runPositions<4>(PictureState* const (&)[4], const AxisTrig* const (&)[4], PlotLocals* const (&)[4],
                              double (*)[4]);

}  // namespace gc
