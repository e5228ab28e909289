// What the formulas read, found by probing: an input made NaN changes the
// result of a formula that reads it (NaN goes through every operation, and a
// statement that fails keeps its slot's old value) and no other. What is
// found must be what the fast pass is told: the base formulas' table of
// reads and the stages' slots (render/stage_slots.h).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "render/pipeline.h"
#include "render/stage_slots.h"

namespace gc {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Positions that no formula fails at, and one with x < 0 and y > 0.
PictureState position(int k) {
    PictureState s;
    const double xs[] = {1.25, -2.5}, ys[] = {-0.75, 1.5}, rs[] = {2.0, 3.25}, fis[] = {0.5, -0.4};
    s.x = Value::dbl(xs[k]);
    s.y = Value::dbl(ys[k]);
    s.r = Value::dbl(rs[k]);
    s.fi = Value::dbl(fis[k]);
    s.fit = Value::dbl(0.3 + k);
    s.fak1 = Value::single(11.5f);
    s.fak2 = Value::single(12.25f);
    s.fak3 = Value::single(19.0f);
    s.ba = Value::dbl(7.5 + k);
    s.re = Value::dbl(40.0 + k);
    s.gr = Value::dbl(55.5);
    s.bl = Value::dbl(61.25);
    s.barva = Value::dbl(300.0 + k);
    s.i = Value::i16(350);
    s.j = Value::i16(200);
    s.pozic0 = Value::single(20);
    for (std::size_t row = 0; row <= PictureState::palRowLast; ++row)
        for (std::size_t c = 1; c <= PictureState::palColLast; ++c)
            s.pal[row][c] = Value::dbl(static_cast<double>((row * 7 + c * 31) % 253));
    return s;
}

// Whether two results differ, NaN being equal to NaN.
bool differ(double a, double b) { return !(a == b || (std::isnan(a) && std::isnan(b))); }

TEST(FormulaProbe, BaseFormulasReadWhatTheirTableSays) {
    const AxisTrig axes{0.8, -0.3, 0.6};
    for (int v = 1; v <= baseVariants; ++v) {
        SCOPED_TRACE("variant " + std::to_string(v));
        BaseReads found{false, false, false, false};
        for (int k = 0; k < 2; ++k) {
            const auto ba = [&](const AxisTrig& a, double fi) {
                PictureState s = position(k);
                s.tip1 = Value::single(static_cast<float>(v));
                s.fi = Value::dbl(fi);
                calcba(s, pixelTrig(s), a);
                return s.ba.num();
            };
            const double fi = position(k).fi.num();
            const double plain = ba(axes, fi);
            found.sinX |= differ(plain, ba({nan, axes.sinY, axes.cosY}, fi));
            found.sinY |= differ(plain, ba({axes.sinX, nan, axes.cosY}, fi));
            found.cosY |= differ(plain, ba({axes.sinX, axes.sinY, nan}, fi));
            found.fi |= differ(plain, ba(axes, nan));
        }
        const BaseReads told = baseReads(v);
        EXPECT_EQ(found.sinX, told.sinX);
        EXPECT_EQ(found.sinY, told.sinY);
        EXPECT_EQ(found.cosY, told.cosY);
        EXPECT_EQ(found.fi, told.fi);
    }
}

// Every tagged-value slot of the state.
const Slot everySlot[] = {
    &PictureState::sir,   &PictureState::vis,  &PictureState::i,        &PictureState::j,    &PictureState::x,
    &PictureState::y,     &PictureState::polx, &PictureState::poly,     &PictureState::dx,   &PictureState::dy,
    &PictureState::r6,    &PictureState::ba,   &PictureState::re,       &PictureState::gr,   &PictureState::bl,
    &PictureState::barva, &PictureState::tip1, &PictureState::tip2,     &PictureState::tip3, &PictureState::pozic0,
    &PictureState::fi0,   &PictureState::r0,   &PictureState::korakfi1, &PictureState::fi1,  &PictureState::fit,
    &PictureState::r,     &PictureState::fi,   &PictureState::fak1,     &PictureState::fak2, &PictureState::fak3,
    &PictureState::seed,  &PictureState::dolz,
};

// A stage's slots and what it leaves behind: its slots and plotpixel's
// strokes and colour.
std::vector<double> outcome(const PictureState& s, const PlotLocals* p) {
    std::vector<double> out;
    for (Slot slot : everySlot) out.push_back((s.*slot).num());
    if (p) {
        out.push_back(p->colour);
        for (const Stroke& st : p->strokes) out.insert(out.end(), {st.x1, st.y1, st.x2, st.y2, double(st.drawn)});
    }
    return out;
}

struct StageRun {
    const char* stage;
    Slot selector;
    int variants;
    std::function<std::vector<double>(PictureState&)> run;
};

// A slot that a stage does not read, made NaN, changes nothing the stage
// leaves but that slot itself, for every variant of the stage.
TEST(FormulaProbe, EachStageReadsOnlyTheSlotsItIsSaidTo) {
    const StageRun runs[] = {
        {"polarpos", nullptr, 1,
         [](PictureState& s) {
             polarpos(s);
             return outcome(s, nullptr);
         }},
        {"calcba", &PictureState::tip1, baseVariants,
         [](PictureState& s) {
             calcba(s);
             return outcome(s, nullptr);
         }},
        {"calcrgb", &PictureState::tip2, channelVariants,
         [](PictureState& s) {
             calcrgb(s);
             return outcome(s, nullptr);
         }},
        {"calcbarva", &PictureState::tip3, indexVariants,
         [](PictureState& s) {
             calcbarva(s);
             return outcome(s, nullptr);
         }},
        {"plotpixel", nullptr, 1,
         [](PictureState& s) {
             const PlotLocals p = plotLocals(s);
             return outcome(s, &p);
         }},
    };
    for (const StageRun& run : runs) {
        const StageSlots* described = nullptr;
        for (const StageSlots& st : positionStages)
            if (std::string(st.stage) == run.stage) described = &st;
        ASSERT_NE(described, nullptr) << run.stage;
        for (int v = 1; v <= run.variants; ++v) {
            for (int k = 0; k < 2; ++k) {
                PictureState start = position(k);
                start.fi0 = Value::single(0.25f);
                start.r0 = Value::single(1.5f);
                start.korakfi1 = Value::single(3e-5f);
                start.fi1 = Value::dbl(0.125);
                if (run.selector) start.*run.selector = Value::single(static_cast<float>(v));
                PictureState plain = start;
                const std::vector<double> want = run.run(plain);
                for (std::size_t n = 0; n < std::size(everySlot); ++n) {
                    const Slot slot = everySlot[n];
                    if (stage_slots::in(described->reads, slot)) continue;
                    PictureState probed = start;
                    probed.*slot = Value::dbl(nan);
                    std::vector<double> got = run.run(probed);
                    got[n] = want[n];  // the probed slot itself
                    for (std::size_t m = 0; m < got.size(); ++m)
                        EXPECT_FALSE(differ(got[m], want[m]))
                            << run.stage << " variant " << v << " position " << k << ": slot " << n << " changes " << m;
                }
            }
        }
    }
}

}  // namespace
}  // namespace gc
