#pragma once
// The per-pixel pipeline: polar position about the moving centre, base value,
// channel values, colour index and the two strokes. Each procedure reads and
// writes slots of the state; a statement that fails leaves its slot as it was.
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/state.h"
#include "runtime/platform.h"

namespace gc {

// Sines and cosines of a position's r and fit. Several statements of the
// pipeline take them; they are worked out once per position, with the same
// functions, so every statement still sees exactly its own value.
struct PixelTrig {
    double sinR, cosR, sinFit, cosFit;
};
PixelTrig pixelTrig(const PictureState& s);

// Sines and cosines of the model coordinates, which some base formulas take.
// x depends only on the column and y only on the row, so a pass over the
// whole picture takes them from tables made once per column and row: the
// same function of the same number, so the very same values.
struct AxisTrig {
    double sinX, sinY, cosY;
};

// Returns the trigonometry of the r and fit it leaves in the slots.
PixelTrig polarpos(PictureState& s);
// Without axis values, calcba works out those its variant takes.
void calcba(PictureState& s, const PixelTrig& t);
void calcba(PictureState& s, const PixelTrig& t, const AxisTrig& a);
void calcrgb(PictureState& s, const PixelTrig& t);
void calcbarva(PictureState& s, const PixelTrig& t);
inline void calcba(PictureState& s) { calcba(s, pixelTrig(s)); }
inline void calcrgb(PictureState& s) { calcrgb(s, pixelTrig(s)); }
inline void calcbarva(PictureState& s) { calcbarva(s, pixelTrig(s)); }

inline constexpr int baseVariants = 15;
inline constexpr int channelVariants = 3;
inline constexpr int indexVariants = 4;

// The variant a selector slot runs: its value made a 16-bit whole number, when
// that lies in 1..count; every other value, and a failed conversion, runs 1.
inline int selectVariant(const Value& selector, int count) {
    // Made a 16-bit whole number (nearest, halves to even); anything that is
    // not 1..count after that, or does not convert, runs variant 1. Values
    // outside (0.5, count + 0.5] can only round outside 1..count.
    const double v = selector.num();
    if (!(v > 0.5 && v <= count + 0.5)) return 1;
    const int k = static_cast<int>(roundHalfEven(v));
    return k <= count ? k : 1;
}

// The radius of the circle whose chords a position's two strokes are: each
// end lies this many pixels from the position.
inline constexpr int strokeRadius = 100;

struct Stroke {
    float x1, y1, x2, y2;
    bool drawn;  // false when its statement failed
};

// plotpixel's locals, kept for tracing; they start empty (zero) every call.
struct PlotLocals {
    double m = 0, k = 0;
    double R = 0, G = 0, B = 0;
    double SR = 0, SG = 0, CR = 0, CG = 0;
    std::array<Stroke, 2> strokes{};
    Rgb colour = 0;
};

// Clamps barva, picks the palette row, modulates it and works out the two
// strokes without drawing them, so that renderers can batch strokes.
PlotLocals plotLocals(PictureState& s, const PixelTrig& t);
inline PlotLocals plotLocals(PictureState& s) { return plotLocals(s, pixelTrig(s)); }
// The same for L independent states, statement by statement (L = 1, 4).
template <std::size_t L>
void plotLocalsLanes(PictureState* const (&s)[L], const PixelTrig* const (&t)[L], PlotLocals* const (&p)[L]);
// Draws the strokes plotLocals worked out, as plotpixel's last two statements.
void drawStrokes(Surface& surface, const PlotLocals& p);

// The whole pipeline of one position: polarpos, calcba, calcrgb, calcbarva
// and plotpixel's work short of drawing.
PlotLocals runPosition(PictureState& s);
PlotLocals runPosition(PictureState& s, const AxisTrig& axes);
// The same for L positions of independent states (L = 4), stage by stage:
// the processor then works on all their dependency chains at once.
// With fiQuotients, for a picture whose base formula does not read fi, the
// arctangent that sets fi is left to the caller: each lane's quotient is
// handed back instead, NaN where the statement fails and fi keeps its value.
template <std::size_t L>
void runPositions(PictureState* const (&s)[L], const AxisTrig* const (&axes)[L], PlotLocals* const (&p)[L],
                  double (*fiQuotients)[L] = nullptr);
// Whether the base formula the state selects reads fi.
bool baseReadsFi(const PictureState& s);
// What base formula `variant` (1..baseVariants) reads of the axis values and
// fi, as its table entry says: a position works out only the axis values it
// reads, and a chunk of positions leaves out the arctangent where fi is not
// read.
struct BaseReads {
    bool sinX, sinY, cosY, fi;
};
BaseReads baseReads(int variant);

}  // namespace gc
