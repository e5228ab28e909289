#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "render/stroke_bands.h"

namespace gc {
namespace {

// A random table of strokes over a picture, laid out as a card lays them
// out: one position more than the picture has pixels each way, every stroke
// within reach of its position's row. Every position has a colour of its
// own, so a stroke drawn out of order, or left out, shows.
struct Table {
    int width, height;
    std::vector<PositionStrokes> entries;
    int scale = 1;

    StrokeRows rows() const { return StrokeRows{entries.data(), height + 1, width + 1, scale}; }
};

struct Shape {
    const char* what;
    int width, height;
    int drawnPercent;  // how many strokes are drawn
    int longest;       // how far an end lies from the position, each way
    int edgePercent;   // how many strokes end on the furthest row they may reach
};

Table randomTable(const Shape& shape, unsigned seed) {
    std::mt19937 rng(seed);
    const auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Table t{shape.width, shape.height, {}};
    t.entries.resize(static_cast<std::size_t>(shape.width + 1) * static_cast<std::size_t>(shape.height + 1));
    for (int row = 0; row <= shape.height; ++row)
        for (int column = 0; column <= shape.width; ++column) {
            PositionStrokes& p = t.entries[t.rows().index(row, column)];
            p.pixel = 0xFF000000u | static_cast<std::uint32_t>(uniform(1, 0xFFFFFF));
            for (int k = 0; k < 2; ++k) {
                // Strokes leave the picture on every side; some end on the
                // furthest row they may reach.
                const auto offset = [&] { return uniform(-shape.longest, shape.longest); };
                const auto y = [&] { return row + std::clamp(offset(), -strokeReach, strokeReach); };
                const auto x = [&] { return column + offset(); };
                const int y1 = y();
                const int y2 = uniform(0, 99) < shape.edgePercent ? row + (uniform(0, 1) ? strokeReach : -strokeReach) : y();
                p.lines[k] = Line16{static_cast<std::int16_t>(x()), static_cast<std::int16_t>(y1),
                                    static_cast<std::int16_t>(x()), static_cast<std::int16_t>(y2)};
                if (uniform(0, 99) >= shape.drawnPercent) p.lines[k].x1 = notDrawn;
            }
        }
    return t;
}

struct Picture {
    int width, height;
    std::vector<std::uint32_t> px;
    Picture(int w, int h)
        : width(w), height(h), px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0xFF000000u) {}
    PixelBuffer buf() { return PixelBuffer{px.data(), width, height, width}; }
};

// The definition: every drawn stroke of rows first..last, one after another
// in scan order, over the whole picture.
void drawInScanOrder(const StrokeRows& strokes, Picture& picture, int first, int last) {
    const ClipRect all{0, 0, picture.width - 1, picture.height - 1};
    for (int row = first; row <= last; ++row)
        for (int column = 0; column < strokes.columns; ++column) {
            const PositionStrokes& p = strokes.at(row, column);
            for (int k = 0; k < 2; ++k)
                if (p.drawn(k)) {
                    const Line16& l = p.lines[k];
                    const IntLine line{l.x1, l.y1, l.x2, l.y2};
                    if (strokes.scale == 1) rasterLine(picture.buf(), all, line, p.pixel);
                    else rasterWideLine(picture.buf(), line, strokes.scale, p.pixel);
                }
        }
}

// Where two pictures first differ, for the failure message.
std::string firstDifference(const Picture& got, const Picture& want) {
    for (std::size_t n = 0; n < got.px.size(); ++n)
        if (got.px[n] != want.px[n])
            return "pixel (" + std::to_string(n % static_cast<std::size_t>(got.width)) + ", " +
                   std::to_string(n / static_cast<std::size_t>(got.width)) + ")";
    return "none";
}

const Shape shapes[] = {
    // Dense: the coverage fills early and most strokes are turned away.
    {"dense", 200, 360, 100, 60, 1},
    // Sparse and short: rows of tiles stay open to the end, so every stroke
    // within reach is drawn and the open rows can be split late. Many
    // positions, so that the drawing lasts long enough for others to ask.
    {"sparse", 400, 800, 3, 12, 10},
    // Wider than the 64 tiles a row of coverage keeps as bits.
    {"wide", 1100, 240, 60, 101, 2},
};

struct Team {
    Workers workers;
    std::vector<Coverage> covers;
    explicit Team(int threads) : workers(threads), covers(static_cast<std::size_t>(threads)) {}
};

TEST(StrokeBands, WholePictureInBandsIsTheScanOrderPicture) {
    for (const Shape& shape : shapes) {
        const Table table = randomTable(shape, 1);
        Picture want(shape.width, shape.height);
        drawInScanOrder(table.rows(), want, 0, shape.height);
        for (int threads = 1; threads <= 4; ++threads) {
            SCOPED_TRACE(std::string(shape.what) + ", threads " + std::to_string(threads));
            Team team(threads);
            Picture got(shape.width, shape.height);
            drawStrokeRows(table.rows(), got.buf(), team.workers, team.covers, 0, shape.height,
                           rowBands(got.buf(), threads));
            EXPECT_TRUE(got.px == want.px) << firstDifference(got, want);
        }
    }
}

// One thread is given the whole picture and the others nothing, so every
// other thread can only take over rows: from the first, and from each other
// once they have some. Whether a handover happens depends on timing, so the
// drawing is repeated until handovers have been seen several times.
TEST(StrokeBands, RowsTakenOverFromAnotherThreadGiveTheSamePicture) {
    for (const Shape& shape : shapes) {
        const Table table = randomTable(shape, 2);
        Picture want(shape.width, shape.height);
        drawInScanOrder(table.rows(), want, 0, shape.height);
        for (int threads = 2; threads <= 4; ++threads) {
            SCOPED_TRACE(std::string(shape.what) + ", threads " + std::to_string(threads));
            Team team(threads);
            std::vector<ClipRect> parts{ClipRect{0, 0, shape.width - 1, shape.height - 1}};
            parts.resize(static_cast<std::size_t>(threads), ClipRect{0, 0, -1, -1});
            int handovers = 0;
            for (int attempt = 0; attempt < 200 && handovers < 10; ++attempt) {
                Picture got(shape.width, shape.height);
                handovers += drawStrokeRows(table.rows(), got.buf(), team.workers, team.covers, 0, shape.height, parts);
                ASSERT_TRUE(got.px == want.px) << "attempt " << attempt << ": " << firstDifference(got, want);
            }
            EXPECT_GT(handovers, 0) << "no thread ever took over rows";
        }
    }
}

// The table of a card drawn `scale` times larger: every end scaled, then
// moved by up to half a pixel of the card either way, as rounding the scaled
// ends may leave it; some strokes reach as far as they can.
Table scaledTable(const Shape& shape, int scale, unsigned seed) {
    Table t = randomTable(Shape{shape.what, shape.width, shape.height, shape.drawnPercent, shape.longest, 0}, seed);
    std::mt19937 rng(seed + 1);
    const auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const auto scaled = [&](std::int16_t v, int edge) {
        const int move = edge ? edge * (scale / 2) : uniform(-(scale / 2), scale / 2);
        return static_cast<std::int16_t>(v * scale + move);
    };
    for (int row = 0; row <= shape.height; ++row)
        for (PositionStrokes* p = &t.entries[t.rows().index(row, 0)]; p <= &t.entries[t.rows().index(row, shape.width)];
             ++p)
            for (Line16& l : p->lines) {
                if (l.x1 == notDrawn) continue;
                const int edge = uniform(0, 99) < shape.edgePercent ? (uniform(0, 1) ? 1 : -1) : 0;
                if (edge) l.y2 = static_cast<std::int16_t>(row + edge * strokeReach);
                l = Line16{scaled(l.x1, 0), scaled(l.y1, 0), scaled(l.x2, 0), scaled(l.y2, edge)};
            }
    t.width *= scale;
    t.height *= scale;
    t.scale = scale;
    return t;
}

// Print pictures: wide strokes, in bands and in batches, over pictures whose
// rows are `scale` times the rows of positions.
TEST(StrokeBands, WideStrokesAtPrintScaleInBandsAndBatches) {
    const Shape shape{"print", 120, 90, 40, 30, 5};
    for (int scale : {2, 3, 4}) {
        Table table = scaledTable(shape, scale, static_cast<unsigned>(scale));
        StrokeRows rows = table.rows();
        rows.rows = shape.height + 1;
        rows.columns = shape.width + 1;
        Picture want(table.width, table.height);
        drawInScanOrder(rows, want, 0, shape.height);
        for (int threads : {1, 2, 3}) {
            SCOPED_TRACE("scale " + std::to_string(scale) + ", threads " + std::to_string(threads));
            Team team(threads);
            Picture whole(table.width, table.height);
            drawStrokeRows(rows, whole.buf(), team.workers, team.covers, 0, shape.height,
                           rowBands(whole.buf(), 3 * threads));
            EXPECT_TRUE(whole.px == want.px) << firstDifference(whole, want);

            Picture batched(table.width, table.height), soFar(table.width, table.height);
            for (const auto& [first, last] : {std::pair{0, 3}, {4, 4}, {5, 40}, {41, 47}, {48, 90}}) {
                drawInScanOrder(rows, soFar, first, last);
                drawStrokeRows(rows, batched.buf(), team.workers, team.covers, first, last,
                               columnParts(rows, first, last, batched.buf(), threads));
                ASSERT_TRUE(batched.px == soFar.px) << "rows " << first << ".." << last << ": "
                                                    << firstDifference(batched, soFar);
            }
        }
    }
}

// Rows drawn a batch at a time over what is there, as a picture is brought up
// to date between yields: small batches front to back, large ones back to
// front, each in columns side by side. After every batch the picture is that
// of every row up to it.
TEST(StrokeBands, BatchesOfRowsOverThePictureSoFar) {
    const struct {
        int first, last;
    } batches[] = {{0, 0}, {1, 7}, {8, 15}, {16, 16}, {17, 120}, {121, 127}, {128, 260}, {261, 299}, {300, 300}};
    const Shape shape{"batches", 160, 300, 20, 40, 5};
    const Table table = randomTable(shape, 3);
    for (int threads = 1; threads <= 4; ++threads) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        Team team(threads);
        Picture got(shape.width, shape.height), want(shape.width, shape.height);
        for (const auto& b : batches) {
            SCOPED_TRACE("rows " + std::to_string(b.first) + ".." + std::to_string(b.last));
            drawInScanOrder(table.rows(), want, b.first, b.last);
            drawStrokeRows(table.rows(), got.buf(), team.workers, team.covers, b.first, b.last,
                           columnParts(table.rows(), b.first, b.last, got.buf(), threads));
            ASSERT_TRUE(got.px == want.px) << firstDifference(got, want);
        }
    }
}

}  // namespace
}  // namespace gc
