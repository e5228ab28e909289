#include <array>
#include <cstddef>
#include <utility>

#include "render/pipeline.h"
#include "runtime/calc.h"

namespace gc {

namespace {

struct ChannelInputs {
    N ba, fak1, fak2, fak3;
    N sinR, cosR, sinFit;
};

using ChannelFormula = N (*)(const ChannelInputs&);

// One row per variant: the formulas for re, gr and bl. The bracket is formed
// first and ba is the left factor.
constexpr std::array<std::array<ChannelFormula, 3>, channelVariants> channelFormulas = {{
    {[](const ChannelInputs& p) { return p.ba * p.fak1; },
     [](const ChannelInputs& p) { return p.ba * p.fak2; },
     [](const ChannelInputs& p) { return p.ba * p.fak3; }},
    {[](const ChannelInputs& p) { return p.ba * (N(10.0) + p.sinR); },
     [](const ChannelInputs& p) { return p.ba * (N(10.0) + p.cosR); },
     [](const ChannelInputs& p) { return p.ba * (N(10.0) + p.sinFit); }},
    {[](const ChannelInputs& p) { return p.ba * (p.fak1 + p.sinR); },
     [](const ChannelInputs& p) { return p.ba * (p.fak2 + p.cosR); },
     [](const ChannelInputs& p) { return p.ba * (p.fak3 + p.sinFit); }},
}};

struct IndexInputs {
    N re, gr, bl, r, fit, r6;
    N sinR, cosR, sinFit;
};

using IndexFormula = N (*)(const IndexInputs&);

constexpr std::array<IndexFormula, indexVariants> indexFormulas = {
    [](const IndexInputs& p) { return (p.re + p.gr) + p.bl; },
    [](const IndexInputs& p) { return (p.re + p.gr) + (p.bl * (N(1.0) + p.sinR)); },
    // r6 is always zero, but bl / fit is still computed and can still fail.
    [](const IndexInputs& p) { return ((p.re / p.r) + (p.gr / sqrt(p.r))) + ((p.bl / p.fit) * p.r6); },
    [](const IndexInputs& p) { return ((p.re * p.sinFit) + (p.gr * p.sinR)) + (p.bl * p.cosR); },
};

// One function per variant, the formulas called through constants, so that
// the compiler puts them inline: a position then makes no indirect calls.
template <std::size_t V>
void calcrgbOf(PictureState& s, const PixelTrig& t) {
    constexpr auto& row = channelFormulas[V];
    // Each channel is a statement of its own: ba and the factors do not change
    // between them, so they are read once.
    const ChannelInputs in{s.ba, s.fak1, s.fak2, s.fak3, t.sinR, t.cosR, t.sinFit};
    let(s.re, row[0](in), Kind::Double);
    let(s.gr, row[1](in), Kind::Double);
    let(s.bl, row[2](in), Kind::Double);
    for (Value* v : {&s.re, &s.gr, &s.bl}) let(*v, abs(N(*v)), Kind::Double);
}

template <std::size_t V>
void calcbarvaOf(PictureState& s, const PixelTrig& t) {
    const IndexInputs in{s.re, s.gr, s.bl, s.r, s.fit, s.r6, t.sinR, t.cosR, t.sinFit};
    let(s.barva, indexFormulas[V](in), Kind::Double);
}

using Stage = void (*)(PictureState&, const PixelTrig&);

template <std::size_t... V>
constexpr std::array<Stage, sizeof...(V)> channelStages(std::index_sequence<V...>) {
    return {calcrgbOf<V>...};
}
template <std::size_t... V>
constexpr std::array<Stage, sizeof...(V)> indexStages(std::index_sequence<V...>) {
    return {calcbarvaOf<V>...};
}

constexpr auto calcrgbVariants = channelStages(std::make_index_sequence<channelVariants>());
constexpr auto calcbarvaVariants = indexStages(std::make_index_sequence<indexVariants>());

}  // namespace

void calcrgb(PictureState& s, const PixelTrig& t) {
    calcrgbVariants[static_cast<std::size_t>(selectVariant(s.tip2, channelVariants) - 1)](s, t);
}

void calcbarva(PictureState& s, const PixelTrig& t) {
    calcbarvaVariants[static_cast<std::size_t>(selectVariant(s.tip3, indexVariants) - 1)](s, t);
}

}  // namespace gc
