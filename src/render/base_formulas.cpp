/*
 * Works out ba for one position with one of baseVariants formulas, picked by tip1 through
 * selectVariant, which counts from 1. The table entry for each formula also records which sine and
 * cosine of x and y it reads and whether it reads fi. Callers can use baseReads or baseReadsFi to
 * compute only those inputs, then call the three-argument calcba with them. The two-argument
 * calcba works them out itself for a single position.
 */
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "render/pipeline.h"
#include "runtime/calc.h"

namespace gc {

namespace {

// Every value any formula reads, gathered once so that each formula takes one argument.
struct BaseInputs {
    N x, y, r, fi, fit;
    N sinR;
    N sinX, sinY, cosY;  // x and y are always numbers: these never fail
};

using BaseFormula = N (*)(const BaseInputs&);

// The axis values a formula reads, so that a single position works out only
// those.
enum Axes : std::uint8_t { none = 0, sinX = 1, sinY = 2, cosY = 4 };

// A formula with its Axes bits and its fi flag; the flags must match what the formula's body
// reads, or a caller may skip a value it needs.
struct Base {
    BaseFormula formula;
    std::uint8_t axes;
    bool readsFi;
};

// Indexed by variant - 1; the grouping is exactly that of the formula table.
constexpr std::array<Base, baseVariants> baseFormulas = {{
    {[](const BaseInputs& p) { return p.r * p.r; }, none, false},
    {[](const BaseInputs& p) { return p.r * p.fi; }, none, true},
    {[](const BaseInputs& p) { return (p.r * p.r) * p.sinR; }, none, false},
    {[](const BaseInputs& p) { return p.x * p.r; }, none, false},
    {[](const BaseInputs& p) { return ((p.r * p.sinR) * p.x) * p.cosY; }, cosY, false},
    {[](const BaseInputs& p) { return ((p.r * p.r) * (N(2.0) + sin(p.fit * p.r))) / pow(p.r, p.r + p.sinR); }, none, false},
    {[](const BaseInputs& p) { return (p.r * tan(p.fi)) * p.fi; }, none, true},
    {[](const BaseInputs& p) { return ((p.r * tan(p.r)) * p.x) * p.sinX; }, sinX, false},
    {[](const BaseInputs& p) {
         return ((p.r * (N(1.0) + p.sinR)) + (p.x * (N(1.0) + p.sinX))) + (p.y * (N(1.0) + p.sinY));
     },
     sinX | sinY, false},
    {[](const BaseInputs& p) {
         return (p.r * (N(1.0) + p.sinR)) + (((p.x * (N(1.0) + p.sinX)) * p.y) * (N(1.0) + p.sinY));
     },
     sinX | sinY, false},
    {[](const BaseInputs& p) { return ((p.r + p.x) + p.y) / p.fi; }, none, true},
    {[](const BaseInputs& p) { return ((p.r * (N(1.0) + p.sinR)) * (N(1.0) + cos(p.fit + p.r))) * p.fi; }, none, true},
    {[](const BaseInputs& p) { return p.r / p.fi; }, none, true},
    {[](const BaseInputs& p) { return (sqrt(p.r) / p.fi) * pow(p.r, N(1.0) + p.sinX); }, sinX, true},
    {[](const BaseInputs& p) { return pow(p.r / abs(p.x), (N(1.0) + p.sinR) + cos(p.fi)); }, none, true},
}};

// Uses the same variant choice as calcba, so its flags always describe the formula calcba runs.
const Base& baseOf(const PictureState& s) {
    return baseFormulas[static_cast<std::size_t>(selectVariant(s.tip1, baseVariants) - 1)];
}

// One function per variant, the formula called through a constant, so that
// the compiler puts it inline.
template <std::size_t V>
void calcbaOf(PictureState& s, const PixelTrig& t, const AxisTrig& a) {
    const BaseInputs in{s.x, s.y, s.r, s.fi, s.fit, t.sinR, a.sinX, a.sinY, a.cosY};
    // Stores the formula's result in ba as a Double.
    let(s.ba, baseFormulas[V].formula(in), Kind::Double);
}

using Stage = void (*)(PictureState&, const PixelTrig&, const AxisTrig&);

// Expands 0 … baseVariants-1 into one calcbaOf instantiation per table row, in table order.
template <std::size_t... V>
constexpr std::array<Stage, sizeof...(V)> baseStages(std::index_sequence<V...>) {
    return {calcbaOf<V>...};
}

constexpr auto calcbaVariants = baseStages(std::make_index_sequence<baseVariants>());

}  // namespace

void calcba(PictureState& s, const PixelTrig& t, const AxisTrig& a) {
    calcbaVariants[static_cast<std::size_t>(selectVariant(s.tip1, baseVariants) - 1)](s, t, a);
}

bool baseReadsFi(const PictureState& s) { return baseOf(s).readsFi; }

// Takes a variant counted from 1, as selectVariant returns it; 0 or anything above baseVariants
// indexes outside the table.
BaseReads baseReads(int variant) {
    const Base& b = baseFormulas[static_cast<std::size_t>(variant - 1)];
    return {(b.axes & sinX) != 0, (b.axes & sinY) != 0, (b.axes & cosY) != 0, b.readsFi};
}

void calcba(PictureState& s, const PixelTrig& t) {
    const std::uint8_t axes = baseOf(s).axes;
    // Axis values the formula does not read stay zero; it never looks at them.
    AxisTrig a{0, 0, 0};
    if (axes & sinX) a.sinX = std::sin(s.x.num());
    if (axes & sinY) a.sinY = std::sin(s.y.num());
    if (axes & cosY) a.cosY = std::cos(s.y.num());
    calcba(s, t, a);
}

}  // namespace gc
