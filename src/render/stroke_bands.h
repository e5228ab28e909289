#pragma once
// Drawing a pass's strokes onto the picture with a team of threads, giving
// the pixels of drawing them one after another in scan order.
//
// The surface is split into parts handed to whichever thread is free. Within
// a part a large batch of rows is drawn back to front under a coverage,
// writing only pixels that no later stroke of the batch reaches; a thread
// that runs out of parts takes over half of the rows another has still to
// cover. Small batches are drawn front to back, where keeping coverage would
// cost more than the pixels it saves.
#include <cstdlib>
#include <vector>

#include "render/pipeline.h"
#include "render/stroke_rows.h"
#include "runtime/raster.h"
#include "runtime/raster_cover.h"
#include "runtime/workers.h"

namespace gc {

// How far, in rows, a stroke may lie from its position's row: every stroke of
// row r stays within rows r - strokeReach .. r + strokeReach. At scale N it
// stays within rows N * (r - strokeReach - 1) .. N * (r + strokeReach + 1):
// the ends move by less than half a row before rounding, and a wide stroke
// reaches half its width to each side.
// A stroke's ends lie strokeRadius from its position (render/plot.cpp draws
// them with that radius); the one row more is a margin for the ends being
// made single and rounded to whole pixels.
inline constexpr int strokeReach = strokeRadius + 1;
static_assert(strokeReach >= strokeRadius, "the bands must take in every row a stroke's ends can reach");

// The rows of positions whose strokes may reach pixel rows top..bottom.
int firstRowReaching(const StrokeRows& strokes, int top);
int lastRowReaching(const StrokeRows& strokes, int bottom);

// A stroke as drawn: `scale` one-pixel lines side by side across its longer
// axis, the middle one on the stroke itself; `f` is called with each.
template <typename F>
inline void forEachSide(const Line16& l, int scale, F&& f) {
    if (scale == 1) return f(IntLine{l.x1, l.y1, l.x2, l.y2});
    const bool xMajor = std::abs(l.x2 - l.x1) >= std::abs(l.y2 - l.y1);
    for (int k = -(scale - 1) / 2; k <= scale / 2; ++k)
        f(xMajor ? IntLine{l.x1, l.y1 + k, l.x2, l.y2 + k} : IntLine{l.x1 + k, l.y1, l.x2 + k, l.y2});
}

// Batches of fewer rows than this are drawn front to back.
inline constexpr int coveredBatchRows = 8;

// Draws the strokes of rows first..last over what the picture holds, each
// part of the surface clipped to itself; the parts must not overlap. Needs a
// coverage for each of the workers' threads. Returns how many times a thread
// took over rows from another.
int drawStrokeRows(const StrokeRows& strokes, const PixelBuffer& buf, Workers& workers, std::vector<Coverage>& covers,
                   int first, int last, const std::vector<ClipRect>& parts);

// Side by side columns over the pixel rows that strokes of rows first..last reach.
// The positions of a row are spread evenly over its columns, so each part
// gets about the same work.
std::vector<ClipRect> columnParts(const StrokeRows& strokes, int first, int last, const PixelBuffer& buf, int parts);

// For the whole picture: bands of rows of equal height, cut between rows of
// coverage tiles. Drawn back to front, a band's work is about the area it
// has to cover, not the strokes that cross it.
std::vector<ClipRect> rowBands(const PixelBuffer& buf, int parts);

}  // namespace gc
