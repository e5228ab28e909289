#pragma once
// The strokes of a picture pass as the rasteriser takes them: one entry per
// position, in scan order. The position pass fills them; the drawing reads
// them, in any order and from several threads.
#include <cstddef>
#include <cstdint>

namespace gc {

// Rounded stroke ends lie within the rasteriser's coordinate limit, so they
// fit 16 bits.
struct Line16 {
    std::int16_t x1, y1, x2, y2;
};

// Marks a stroke that is not drawn, in place of its first x: no rounded end
// comes near it. A flag of its own would cost four bytes an entry after
// padding, which at print scale is megabytes.
inline constexpr std::int16_t notDrawn = INT16_MIN;

struct PositionStrokes {
    Line16 lines[2];
    std::uint32_t pixel;  // 0xFFRRGGBB

    bool drawn(int k) const { return lines[k].x1 != notDrawn; }
};
static_assert(sizeof(PositionStrokes) == 20);

// A read-only view of a pass's strokes: `rows` rows of `columns` positions.
// At a scale above 1 the ends are already scaled and each stroke is drawn
// `scale` pixels wide.
struct StrokeRows {
    const PositionStrokes* strokes = nullptr;
    int rows = 0, columns = 0;
    int scale = 1;

    int lastRow() const { return rows - 1; }
    int lastColumn() const { return columns - 1; }
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    }
    const PositionStrokes& at(int row, int column) const { return strokes[index(row, column)]; }
};

}  // namespace gc
