#include <cmath>
#include <cstddef>
#include <optional>

#include "render/pipeline.h"
#include "runtime/calc.h"

namespace gc {

namespace {

// A palette row: k is made a 32-bit whole number and checked against the
// array's bounds; outside them every statement that reads the row fails.
const std::array<Value, PictureState::palColLast + 1>* paletteRow(const PictureState& s, double row) {
    const auto k = toI32(row);
    if (!k || *k < 0 || *k > PictureState::palRowLast) return nullptr;
    return &s.pal[static_cast<std::size_t>(*k)];
}

N entry(const std::array<Value, PictureState::palColLast + 1>* row, int column) {
    return row ? N((*row)[static_cast<std::size_t>(column)]) : N::fail();
}

// A colour channel is made a 16-bit whole number, halves to even. Channels
// of at most 32767 in size, the usual case, need no range check.
[[gnu::always_inline]] inline std::optional<Rgb> compose(double R, double G, double B) {
    if (std::fabs(R) <= 32767.0 && std::fabs(G) <= 32767.0 && std::fabs(B) <= 32767.0)
        return composeRgb(static_cast<int>(roundHalfEven(R)), static_cast<int>(roundHalfEven(G)),
                          static_cast<int>(roundHalfEven(B)));
    const auto r = toI16(R), g = toI16(G), b = toI16(B);
    if (!r || !g || !b) return std::nullopt;
    return composeRgb(*r, *g, *b);
}

inline Stroke stroke(N x1, N y1, N x2, N y2) {
    const float fx1 = static_cast<float>(x1.v), fy1 = static_cast<float>(y1.v), fx2 = static_cast<float>(x2.v),
                fy2 = static_cast<float>(y2.v);
    // Each end made single as toSingle does, the four checks in one: f - f is
    // 0 for a finite number and NaN beyond the single range or for NaN.
    const float spread = ((fx1 - fx1) + (fy1 - fy1)) + ((fx2 - fx2) + (fy2 - fy2));
    const bool ok = x1.ok && y1.ok && x2.ok && y2.ok && spread == 0.0f;
    if (!ok) return Stroke{0, 0, 0, 0, false};
    return Stroke{fx1, fy1, fx2, fy2, true};
}

}  // namespace

// The library calls of the states sit side by side (see polarpos).
template <std::size_t L>
void plotLocalsLanes(PictureState* const (&states)[L], const PixelTrig* const (&trig)[L], PlotLocals* const (&out)[L]) {
    // The locals are worked on in copies of the compiler's own, which it
    // knows nothing else can write to, and handed out at the end.
    PictureState* ss[L];
    PixelTrig ts[L];
    PlotLocals ps[L];
    for (std::size_t l = 0; l < L; ++l) ss[l] = states[l], ts[l] = *trig[l];
    N angleR[L], angleG[L];
    const std::array<Value, PictureState::palColLast + 1>* row[L];
    for (std::size_t l = 0; l < L; ++l) {
        PictureState& s = *ss[l];
        const PixelTrig& t = ts[l];
        PlotLocals& p = ps[l];
        // Strict comparisons: exactly 1 or 675 stays as it is, kind included.
        if (s.barva.num() < 1.0) s.barva = Value::i16(1);
        if (s.barva.num() > 675.0) s.barva = Value::i16(675);
        // Mod makes a non-whole barva whole by the runtime's rounding (nearest,
        // halves to even), so 2.5 gives 2 and 3.5 gives 4.
        let(p.m, mod(N(s.barva), N(280.0)));
        let(p.k, intPart(N(p.m) + N(s.pozic0)));
        row[l] = paletteRow(s, p.k);  // the three statements read the same row
        let(p.R, entry(row[l], 1) * (N(1.0) + N(t.sinR)));
        let(p.G, entry(row[l], 2) * (N(1.0) + N(t.sinFit)));
        let(p.B, entry(row[l], 3) * (N(1.0) + N(t.cosR)));
        angleR[l] = N(p.R) / N(100.0);
        angleG[l] = N(p.G) / N(100.0);
    }
    // The four statements are independent; taken per channel, sine and cosine
    // of the same angle come from one library call.
    const N radius(static_cast<double>(strokeRadius));
    for (std::size_t l = 0; l < L; ++l) {
        let(ps[l].SR, radius * sin(angleR[l]));
        let(ps[l].CR, radius * cos(angleR[l]));
    }
    for (std::size_t l = 0; l < L; ++l) {
        let(ps[l].SG, radius * sin(angleG[l]));
        let(ps[l].CG, radius * cos(angleG[l]));
    }
    for (std::size_t l = 0; l < L; ++l) {
        PlotLocals& p = ps[l];
        // Both strokes are statements of their own and compose the colour anew.
        const auto colour = compose(p.R, p.G, p.B);
        p.colour = colour.value_or(0);
        const N i(ss[l]->i), j(ss[l]->j), SR(p.SR), CR(p.CR), SG(p.SG), CG(p.CG);
        p.strokes[0] = stroke(i + SR, j + CR, i - SG, j - CG);
        p.strokes[1] = stroke(i - SR, j - CR, i + SG, j + CG);
        if (!colour) p.strokes[0].drawn = p.strokes[1].drawn = false;
    }
    for (std::size_t l = 0; l < L; ++l) *out[l] = ps[l];
}

template void plotLocalsLanes<1>(PictureState* const (&)[1], const PixelTrig* const (&)[1], PlotLocals* const (&)[1]);
template void plotLocalsLanes<4>(PictureState* const (&)[4], const PixelTrig* const (&)[4], PlotLocals* const (&)[4]);

PlotLocals plotLocals(PictureState& s, const PixelTrig& t) {
    PlotLocals p;
    PictureState* const ss[1] = {&s};
    const PixelTrig* const ts[1] = {&t};
    PlotLocals* const ps[1] = {&p};
    plotLocalsLanes(ss, ts, ps);
    return p;
}

void drawStrokes(Surface& surface, const PlotLocals& p) {
    for (const Stroke& st : p.strokes)
        if (st.drawn) surface.drawLine(st.x1, st.y1, st.x2, st.y2, p.colour);
}

}  // namespace gc
