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

struct PositionStrokes {
    Line16 lines[2];
    std::uint32_t pixel;  // 0xFFRRGGBB
    std::uint8_t drawn;   // bit k: stroke k is drawn
};

// A read-only view of a pass's strokes: `rows` rows of `columns` positions.
struct StrokeRows {
    const PositionStrokes* strokes = nullptr;
    int rows = 0, columns = 0;

    int lastRow() const { return rows - 1; }
    int lastColumn() const { return columns - 1; }
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    }
    const PositionStrokes& at(int row, int column) const { return strokes[index(row, column)]; }
};

}  // namespace gc
