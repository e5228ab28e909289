#pragma once
// Which slots each stage of a position reads and writes: the one description
// from which the fast pass takes the slots a position inherits from the one
// before and the slots one chunk of positions hands on to the next. A stage
// that comes to read or write another slot is changed here, and the fast
// pass follows.
#include <array>
#include <cstddef>

#include "app/state.h"

namespace gc {

using Slot = Value PictureState::*;

// A short list of slots, padded with null.
inline constexpr std::size_t maxStageSlots = 8;
using SlotList = std::array<Slot, maxStageSlots>;

struct StageSlots {
    const char* stage;
    SlotList reads;  // tagged-value slots only (the palette is read too)
    SlotList sets;   // always given a new value
    // Given a new value by a statement that can fail, which then leaves the
    // slot as the position before left it.
    SlotList keeps;
    // Added to at every position: a running sum, whose value before any
    // position the fast pass works out on its own.
    SlotList sums;
};

// The stages of one position, in the order they run: the scan's own set-up
// of the position, then polarpos, calcba, calcrgb, calcbarva and plotpixel.
// Reads are over every formula variant of a stage.
inline constexpr std::array<StageSlots, 6> positionStages{{
    {"scan",
     {&PictureState::dx, &PictureState::dy, &PictureState::polx, &PictureState::poly},
     {&PictureState::i, &PictureState::j, &PictureState::x, &PictureState::y},
     {},
     {}},
    {"polarpos",
     {&PictureState::fi0, &PictureState::r0, &PictureState::korakfi1, &PictureState::fi1, &PictureState::x,
      &PictureState::y},
     {&PictureState::fit, &PictureState::r},
     {&PictureState::fi},
     {&PictureState::fi1}},
    {"calcba",
     {&PictureState::tip1, &PictureState::x, &PictureState::y, &PictureState::r, &PictureState::fi, &PictureState::fit},
     {},
     {&PictureState::ba},
     {}},
    {"calcrgb",
     {&PictureState::tip2, &PictureState::ba, &PictureState::fak1, &PictureState::fak2, &PictureState::fak3,
      &PictureState::r, &PictureState::fit},
     {},
     {&PictureState::re, &PictureState::gr, &PictureState::bl},
     {}},
    {"calcbarva",
     {&PictureState::tip3, &PictureState::re, &PictureState::gr, &PictureState::bl, &PictureState::r,
      &PictureState::fit, &PictureState::r6},
     {},
     {&PictureState::barva},
     {}},
    {"plotpixel",
     {&PictureState::barva, &PictureState::pozic0, &PictureState::i, &PictureState::j, &PictureState::r,
      &PictureState::fit},
     {},
     {&PictureState::barva},  // clamped, else as calcbarva left it
     {}},
}};

// The scan's counters: set before every position, and past the end by the
// scan itself once the last position is done.
inline constexpr std::array<Slot, 2> scanCounters{&PictureState::i, &PictureState::j};

namespace stage_slots {

constexpr bool in(const SlotList& list, Slot s) {
    for (Slot t : list)
        if (t && t == s) return true;
    return false;
}

template <std::size_t N>
constexpr bool in(const std::array<Slot, N>& list, std::size_t used, Slot s) {
    for (std::size_t k = 0; k < used; ++k)
        if (list[k] == s) return true;
    return false;
}

constexpr bool readByAStage(Slot s) {
    for (const StageSlots& st : positionStages)
        if (in(st.reads, s)) return true;
    return false;
}

constexpr bool isCounter(Slot s) {
    for (Slot c : scanCounters)
        if (c == s) return true;
    return false;
}

// Every slot of the stages' lists picked by `pick`, in stage order, each
// once; out must hold them all.
template <std::size_t N, typename Pick>
constexpr std::size_t collect(std::array<Slot, N>& out, Pick pick) {
    std::size_t used = 0;
    for (const StageSlots& st : positionStages)
        for (const SlotList* list : {&st.sets, &st.keeps, &st.sums})
            for (Slot s : *list)
                if (s && pick(st, *list, s) && !in(out, used, s)) {
                    if (used < N) out[used] = s;
                    ++used;
                }
    return used;
}

// A slot kept where its statement fails, and read: a position reads what
// the one before left in it.
constexpr bool inheritedPick(const StageSlots& st, const SlotList& list, Slot s) {
    return &list == &st.keeps && readByAStage(s);
}
// Every slot a position writes, but the counters.
constexpr bool carriedPick(const StageSlots&, const SlotList&, Slot s) { return !isCounter(s); }

template <std::size_t N, auto Pick>
constexpr std::array<Slot, N> collected() {
    std::array<Slot, N> out{};
    collect(out, Pick);
    return out;
}

template <auto Pick>
constexpr std::size_t collectedCount() {
    std::array<Slot, 4 * maxStageSlots * positionStages.size()> all{};
    return collect(all, Pick);
}

}  // namespace stage_slots

// The slots a position inherits from the one before it: those a statement
// that fails leaves as they were, and that a stage reads.
inline constexpr auto inheritedSlots =
    stage_slots::collected<stage_slots::collectedCount<stage_slots::inheritedPick>(), stage_slots::inheritedPick>();

// Every slot a position writes but the counters: what one chunk of
// positions hands on to the next, and a pass to the state it leaves.
inline constexpr auto carriedSlots =
    stage_slots::collected<stage_slots::collectedCount<stage_slots::carriedPick>(), stage_slots::carriedPick>();

}  // namespace gc
