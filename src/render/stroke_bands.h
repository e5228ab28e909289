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
#include <vector>

#include "render/stroke_rows.h"
#include "runtime/raster.h"
#include "runtime/raster_cover.h"
#include "runtime/workers.h"

namespace gc {

// How far, in rows, a stroke may lie from its position's row: every stroke of
// row r stays within rows r - strokeReach .. r + strokeReach.
inline constexpr int strokeReach = 101;

// Batches of fewer rows than this are drawn front to back.
inline constexpr int coveredBatchRows = 8;

// Draws the strokes of rows first..last over what the picture holds, each
// part of the surface clipped to itself; the parts must not overlap. Needs a
// coverage for each of the workers' threads. Returns how many times a thread
// took over rows from another.
int drawStrokeRows(const StrokeRows& strokes, const PixelBuffer& buf, Workers& workers, std::vector<Coverage>& covers,
                   int first, int last, const std::vector<ClipRect>& parts);

// Side by side columns over the rows that strokes of rows first..last reach.
// The positions of a row are spread evenly over its columns, so each part
// gets about the same work.
std::vector<ClipRect> columnParts(int first, int last, const PixelBuffer& buf, int parts);

// For the whole picture: bands of rows of equal height, cut between rows of
// coverage tiles. Drawn back to front, a band's work is about the area it
// has to cover, not the strokes that cross it.
std::vector<ClipRect> rowBands(const PixelBuffer& buf, int parts);

}  // namespace gc
