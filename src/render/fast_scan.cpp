#include "render/fast_scan.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "render/stage_slots.h"
#include "render/stroke_bands.h"
#include "runtime/os.h"
#include "runtime/raster_cover.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gc {

namespace {

#if defined(__SSE2__)
// One stroke's ends at once, by roundLine's rule: scaled, each checked
// against the coordinate limit and rounded halves up. The four ends of every
// stroke of a pass go through here, so they are taken as two pairs.
void roundStroke(const Stroke& st, __m128d scale, Line16& out) {
    const __m128 ends = _mm_setr_ps(st.x1, st.y1, st.x2, st.y2);
    // A float times a small whole number is exact in double.
    const __m128d first = _mm_mul_pd(_mm_cvtps_pd(ends), scale);
    const __m128d second = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(ends, ends)), scale);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d limit = _mm_set1_pd(rasterCoordinateLimit);
    // Not within the limit, NaN included: not drawn.
    const __m128d usable = _mm_and_pd(_mm_cmple_pd(_mm_and_pd(first, magnitude), limit),
                                      _mm_cmple_pd(_mm_and_pd(second, magnitude), limit));
    if (_mm_movemask_pd(usable) != 3) return;
    const auto roundHalfUp = [](__m128d v) {
        const __m128d w = _mm_add_pd(v, _mm_set1_pd(0.5));
        const __m128d t = _mm_cvtepi32_pd(_mm_cvttpd_epi32(w));  // toward zero
        return _mm_cvttpd_epi32(_mm_sub_pd(t, _mm_and_pd(_mm_cmpgt_pd(t, w), _mm_set1_pd(1.0))));
    };
    static_assert(rasterCoordinateLimit <= 32767.0);  // the packing below never saturates
    const __m128i whole = _mm_unpacklo_epi64(roundHalfUp(first), roundHalfUp(second));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), _mm_packs_epi32(whole, whole));
}
#endif

// A position's two strokes, ready for the rasteriser at a scale: the ends
// are scaled before they are rounded, as a print surface draws them. They
// are written straight to their entry: an entry put together on the stack
// and then copied is read back whole just after its parts were stored, which
// the processor cannot forward and waits for.
void strokesInto(const PlotLocals& p, double scale, PositionStrokes& out) {
    out.pixel = 0xFF000000u | p.colour;
    for (int k = 0; k < 2; ++k) {
        const Stroke& st = p.strokes[static_cast<std::size_t>(k)];
        out.lines[k].x1 = notDrawn;
        if (!st.drawn) continue;
#if defined(__SSE2__)
        roundStroke(st, _mm_set1_pd(scale), out.lines[k]);
#else
        // A float times a small whole number is exact in double.
        const auto l = scale == 1.0 ? roundLine(st.x1, st.y1, st.x2, st.y2)
                                    : roundLine(st.x1 * scale, st.y1 * scale, st.x2 * scale, st.y2 * scale);
        if (!l) continue;
        static_assert(rasterCoordinateLimit <= 32767.0);
        out.lines[k] = Line16{static_cast<std::int16_t>(l->x1), static_cast<std::int16_t>(l->y1),
                              static_cast<std::int16_t>(l->x2), static_cast<std::int16_t>(l->y2)};
#endif
    }
}

// The slots a position inherits from the one before it (stage_slots.h).
constexpr auto& inherited = inheritedSlots;

// fiPending: fi has a value that is yet to be worked out.
bool allKnown(const PictureState& s, bool fiPending) {
    for (auto slot : inherited)
        if (std::isnan((s.*slot).num()) && !(fiPending && slot == &PictureState::fi)) return false;
    return true;
}

// What one chunk hands on to the next, and the pass to the state it leaves
// (stage_slots.h). A chunk keeps just these, not a whole state with its
// palette.
constexpr auto& carried = carriedSlots;

struct CarriedSlots {
    std::array<Value, std::size(carried)> values;

    CarriedSlots() = default;
    explicit CarriedSlots(const PictureState& s) {
        for (std::size_t k = 0; k < values.size(); ++k) values[k] = s.*carried[k];
    }
    void into(PictureState& s) const {
        for (std::size_t k = 0; k < values.size(); ++k) s.*carried[k] = values[k];
    }
};

struct Chunk {
    int firstRow, lastRow;
    Value fi1;          // fi1 before the chunk's first position
    CarriedSlots end;   // the slots after its last position
    long settledAt = -1;  // first position (in the chunk) after which all inherited slots are known
};

// The strokes of one set of pixels the pass draws on, at its scale.
struct Layer {
    ScaledPixels pixels;
    PositionStrokes* strokes;
};

struct Pass {
    PictureState& s;
    int lastColumn, lastRow, columns;
    std::vector<Layer> layers;
    std::vector<Chunk> chunks;
    // x, sin x per column; sin y and cos y per row.
    std::vector<double> x, sinX, sinY, cosY;

    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column);
    }
    StrokeRows view(const Layer& layer) const {
        return StrokeRows{layer.strokes, lastRow + 1, columns, layer.pixels.scale};
    }
};

// Walks the positions of a chunk in scan order on the chunk's own state, up
// to and including position `last` (counted within the chunk).
class ChunkRun {
public:
    ChunkRun(Pass& pass, Chunk& chunk, PictureState& local, long last, bool firstRun)
        : pass_(pass), chunk_(chunk), local_(local), last_(last), firstRun_(firstRun), row_(chunk.firstRow) {}

    bool more() const { return row_ <= chunk_.lastRow && n_ <= last_; }

    // The counters and model coordinates of the next position.
    PictureState& enter() {
        if (column_ == 0) {
            local_.j = Value::i16(static_cast<std::int16_t>(row_));
            y_ = modelY(local_, row_);
            axes_.sinY = pass_.sinY[static_cast<std::size_t>(row_)];
            axes_.cosY = pass_.cosY[static_cast<std::size_t>(row_)];
        }
        local_.i = Value::i16(static_cast<std::int16_t>(column_));
        local_.x = Value::dbl(pass_.x[static_cast<std::size_t>(column_)]);
        local_.y = Value::dbl(y_);
        axes_.sinX = pass_.sinX[static_cast<std::size_t>(column_)];
        return local_;
    }
    const AxisTrig& axes() const { return axes_; }

    // Gives fi the value of the last quotient left undone, if any: the one
    // statement of the positions run since that set it.
    void settleFi() {
        if (!std::isnan(pendingFi_)) local_.fi = Value::dbl(std::atan(pendingFi_));
        pendingFi_ = std::numeric_limits<double>::quiet_NaN();
    }

    // fiQuotient: where the position's fi was left undone (see
    // runPositions), the quotient it takes the arctangent of, NaN where
    // that statement failed.
    void leave(const PlotLocals& p, double fiQuotient = std::numeric_limits<double>::quiet_NaN()) {
        const std::size_t at = pass_.index(row_, column_);
        for (const Layer& layer : pass_.layers) strokesInto(p, layer.pixels.scale, layer.strokes[at]);
        if (!std::isnan(fiQuotient)) pendingFi_ = fiQuotient;
        if (firstRun_ && chunk_.settledAt < 0 && allKnown(local_, !std::isnan(pendingFi_))) chunk_.settledAt = n_;
        ++n_;
        if (++column_ > pass_.lastColumn) column_ = 0, ++row_;
    }

private:
    Pass& pass_;
    Chunk& chunk_;
    PictureState& local_;
    long last_;
    bool firstRun_;
    int row_, column_ = 0;
    long n_ = 0;
    double y_ = 0;
    AxisTrig axes_{0, 0, 0};
    double pendingFi_ = std::numeric_limits<double>::quiet_NaN();
};

void runChunk(Pass& pass, Chunk& c, PictureState& local, long last, bool firstRun) {
    ChunkRun run(pass, c, local, last, firstRun);
    while (run.more()) {
        PictureState& s = run.enter();
        run.leave(runPosition(s, run.axes()));
    }
}

// Several chunks at once, position by position: their dependency chains
// are independent, so the processor works on all of them together.
template <std::size_t L>
void runChunkLanes(Pass& pass, Chunk* const (&chunks)[L], PictureState* const (&locals)[L]) {
    constexpr long all = std::numeric_limits<long>::max();
    std::array<std::optional<ChunkRun>, L> runs;
    for (std::size_t l = 0; l < L; ++l) runs[l].emplace(pass, *chunks[l], *locals[l], all, true);
    const auto allMore = [&runs] {
        for (const auto& r : runs)
            if (!r->more()) return false;
        return true;
    };
    PlotLocals p[L];
    PictureState* s[L];
    const AxisTrig* axes[L];
    PlotLocals* pp[L];
    for (std::size_t l = 0; l < L; ++l) pp[l] = &p[l];
    // Where no later statement reads fi, only the last position's arctangent
    // counts: the one the chunk hands on.
    const bool deferFi = !baseReadsFi(pass.s);
    double fiQuotients[L];
    while (allMore()) {
        for (std::size_t l = 0; l < L; ++l) s[l] = &runs[l]->enter(), axes[l] = &runs[l]->axes();
        if (deferFi) {
            runPositions(s, axes, pp, &fiQuotients);
            for (std::size_t l = 0; l < L; ++l) runs[l]->leave(p[l], fiQuotients[l]);
        } else {
            runPositions(s, axes, pp);
            for (std::size_t l = 0; l < L; ++l) runs[l]->leave(p[l]);
        }
    }
    for (auto& rest : runs) {
        rest->settleFi();
        while (rest->more()) {
            PictureState& one = rest->enter();
            rest->leave(runPosition(one, rest->axes()));
        }
    }
}

// fi1 grows by one addition per position; each chunk needs the exact sum
// before its first position, added one step at a time as polarpos adds it.
// A step whose sum is not finite fails and leaves fi1 as it was; when no sum
// can come near overflowing (slots always hold finite numbers), the check is
// left out of the loop, which is then one addition per position.
void chunkStarts(Pass& pass) {
    const Value start = pass.s.fi1;
    const double step = pass.s.korakfi1.num();
    const double positions = static_cast<double>(pass.lastRow + 1) * (pass.lastColumn + 1);
    const bool safe = std::fabs(start.num()) + positions * std::fabs(step) < 1e300;
    double sum = start.num();
    bool stored = false;
    std::size_t next = 0;
    for (int row = 0; row <= pass.lastRow; ++row) {
        if (next < pass.chunks.size() && pass.chunks[next].firstRow == row)
            pass.chunks[next++].fi1 = stored ? Value::dbl(sum) : start;
        if (safe) {
            for (int column = 0; column <= pass.lastColumn; ++column) sum += step, stored = true;
            continue;
        }
        for (int column = 0; column <= pass.lastColumn; ++column) {
            const double t = sum + step;
            if (std::isfinite(t)) sum = t, stored = true;
        }
    }
}

// Chunks run this many at a time, position by position, so that the library
// calls of one overlap those of the others. Four measured 11% faster than two
// on one thread; eight gave no more than four.
constexpr std::size_t chunkLanes = 4;

// The rows of the chunks: a short first chunk, which one thread runs alone
// while another adds up the sums of fi1 the others start from, then the rest
// in groups of chunkLanes chunks of one length, so that a group's chunks end
// together and no position of it runs on its own. Each group takes a share
// of the rows still left, so the groups get smaller towards the end and the
// threads run out of work at nearly the same time: equal groups left one
// thread idle for up to a group's time, up to 4 ms of a 17 ms step.
std::vector<Chunk> chunkRows(int rows, int threads) {
    constexpr int lanes = static_cast<int>(chunkLanes), leastFirst = 6, leastLength = 2;
    std::vector<int> lengths;
    int left = rows - leastFirst;
    for (;;) {
        const int length = std::max(leastLength, left / (lanes * 2 * threads));
        if (length * lanes > left) break;
        lengths.push_back(length);
        left -= length * lanes;
    }
    std::vector<Chunk> out;
    if (lengths.empty()) {  // a picture of a few rows: a chunk a row
        for (int row = 0; row < rows; ++row) out.push_back(Chunk{row, row, {}, {}, -1});
        return out;
    }
    int first = leastFirst + left;
    out.push_back(Chunk{0, first - 1, {}, {}, -1});
    for (int length : lengths)
        for (int k = 0; k < lanes; ++k, first += length) out.push_back(Chunk{first, first + length - 1, {}, {}, -1});
    return out;
}

void computePositions(Pass& pass, Workers& workers) {
    // Chunks go to whichever thread is free, in order. The first needs no
    // sum of fi1, so one thread starts on it while another adds up the sums
    // the others need.
    std::atomic<std::size_t> next{0};
    std::atomic<bool> startsKnown{false};
    workers.run([&pass, &next, &startsKnown](int part) {
        if (part == 0) {
            chunkStarts(pass);
            startsKnown.store(true, std::memory_order_release);
        }
        // After the first chunk, which needs no sum, chunks are taken
        // chunkLanes at a time and run together.
        for (std::size_t job = next++;; job = next++) {
            const std::size_t c = job == 0 ? 0 : chunkLanes * (job - 1) + 1;
            if (c >= pass.chunks.size()) break;
            const std::size_t n = job == 0 ? 1 : std::min(chunkLanes, pass.chunks.size() - c);
            PictureState locals[chunkLanes];
            for (std::size_t k = 0; k < n; ++k) {
                locals[k] = pass.s;
                if (c + k == 0) continue;
                while (!startsKnown.load(std::memory_order_acquire)) std::this_thread::yield();
                locals[k].fi1 = pass.chunks[c + k].fi1;
                for (auto slot : inherited) locals[k].*slot = Value::dbl(std::numeric_limits<double>::quiet_NaN());
            }
            if (n == chunkLanes) {
                Chunk* chunks[chunkLanes];
                PictureState* states[chunkLanes];
                for (std::size_t k = 0; k < n; ++k) chunks[k] = &pass.chunks[c + k], states[k] = &locals[k];
                runChunkLanes(pass, chunks, states);
            } else {
                for (std::size_t k = 0; k < n; ++k)
                    runChunk(pass, pass.chunks[c + k], locals[k], std::numeric_limits<long>::max(), true);
            }
            for (std::size_t k = 0; k < n; ++k) pass.chunks[c + k].end = CarriedSlots(locals[k]);
        }
    });
    // Mend each chunk's unsettled start from the true end of the one before.
    for (std::size_t c = 1; c < pass.chunks.size(); ++c) {
        Chunk& chunk = pass.chunks[c];
        PictureState local = pass.s;
        pass.chunks[c - 1].end.into(local);
        local.fi1 = chunk.fi1;
        if (chunk.settledAt < 0) {
            runChunk(pass, chunk, local, std::numeric_limits<long>::max(), false);
            chunk.end = CarriedSlots(local);
        } else {
            runChunk(pass, chunk, local, chunk.settledAt, false);
        }
    }
}

// A large print is drawn in more bands than threads: each thread's coverage
// then spans only a band, about a card's area at twice its size.
int bandsPerThread(const PixelBuffer& buf) {
    constexpr long band = 1400L * 1050L;
    return static_cast<int>(std::max(1L, static_cast<long>(buf.width) * buf.height / band));
}

}  // namespace

struct FastScan::StrokeBuffer {
    struct Free {
        void operator()(void* p) const { freeAligned(p); }
    };
    std::unique_ptr<void, Free> memory;
    std::size_t size = 0;

    // Every entry is written before it is read, so nothing is initialised.
    // The buffer is asked for in huge pages where the system offers them: a
    // first picture otherwise spends much of its time taking page faults.
    // Only its whole huge pages are: a huge page for the last few entries
    // would hold up to 2 MB that nothing uses.
    PositionStrokes* take(std::size_t n) {
        if (n > size) {
            constexpr std::size_t huge = std::size_t{2} << 20;
            const std::size_t bytes = n * sizeof(PositionStrokes);
            memory.reset();
            void* p = allocateAligned(huge, bytes);
            if (!p) throw std::bad_alloc();
            memory.reset(p);
            adviseHugePages(p, bytes);
            size = n;
        }
        return static_cast<PositionStrokes*>(memory.get());
    }
};

FastScan::FastScan(int threads)
    : buffer_(std::make_unique<StrokeBuffer>()), workers_(threads), covers_(static_cast<std::size_t>(workers_.size())) {}

void FastScan::catchUp() {
    if (running_) running_->drawUpTo(running_->yieldRow - 1);
}
FastScan::~FastScan() = default;

bool FastScan::scan(PictureState& s, Surface& picture, Host& host, const ScanGate& gate) {
    picture.clear(composeRgb(0, 0, 0));
    // Asked once, after the clear: handing the pixels out tells the surface
    // they may change.
    const std::vector<ScaledPixels> targets = picture.strokePixels();
    if (targets.empty()) return scanpixels(s, picture, host, gate);
    Pass pass{s, static_cast<int>(s.sir.num()), static_cast<int>(s.vis.num()), 0, {}, {}, {}, {}, {}, {}};
    pass.columns = pass.lastColumn + 1;
    for (int column = 0; column <= pass.lastColumn; ++column) {
        pass.x.push_back(modelX(s, column));
        pass.sinX.push_back(std::sin(pass.x.back()));
    }
    for (int row = 0; row <= pass.lastRow; ++row) {
        pass.sinY.push_back(std::sin(modelY(s, row)));
        pass.cosY.push_back(std::cos(modelY(s, row)));
    }
    const std::size_t positions = static_cast<std::size_t>(pass.columns) * static_cast<std::size_t>(pass.lastRow + 1);
    StrokeBuffer own;
    StrokeBuffer& buffer = bufferTaken_ ? own : *buffer_;
    const bool tookShared = !bufferTaken_;
    bufferTaken_ = true;
    struct Release {
        bool& taken;
        bool mine;
        ~Release() {
            if (mine) taken = false;
        }
    } release{bufferTaken_, tookShared};
    PositionStrokes* const strokes = buffer.take(positions * std::max<std::size_t>(1, targets.size()));
    for (std::size_t k = 0; k < targets.size(); ++k) pass.layers.push_back(Layer{targets[k], strokes + k * positions});
    pass.chunks = chunkRows(pass.lastRow + 1, workers_.size());
    computePositions(pass, workers_);
    if (tookShared) strokes_ = pass.layers.empty() ? StrokeRows{} : pass.view(pass.layers.front());

    // Strokes are drawn in batches of rows, as late as they may be: before a
    // yield at which the picture is shown, when a command inside a yield asks
    // for it, and at the end. A batch is drawn over the picture as it stands,
    // so at every point it holds exactly the rows drawn so far.
    Running running{0, -1, {}};
    running.drawUpTo = [&](int row) {
        if (row <= running.drawnTo) return;
        const int first = running.drawnTo + 1;
        for (const Layer& layer : pass.layers) {
            const PixelBuffer& buf = layer.pixels.buf;
            const StrokeRows view = pass.view(layer);
            const auto parts = first == 0 && row == pass.lastRow ? rowBands(buf, workers_.size() * bandsPerThread(buf))
                                                                 : columnParts(view, first, row, buf, workers_.size());
            drawStrokeRows(view, buf, workers_, covers_, first, row, parts);
        }
        running.drawnTo = row;
    };
    // A pass started inside another's yield clears the picture: what the
    // other had not drawn yet would be cleared too.
    if (running_) running_->drawnTo = running_->yieldRow - 1;
    struct Restore {
        Running*& slot;
        Running* previous;
        ~Restore() { slot = previous; }
    } restore{running_, running_};
    running_ = &running;

    for (int row = 0; row <= pass.lastRow; ++row) {
        s.j = Value::i16(static_cast<std::int16_t>(row));
        running.yieldRow = row;
        if (host.showsPictureAtNextYield()) running.drawUpTo(row - 1);
        host.yieldToEvents();
        if (gate && !gate()) {
            running.drawUpTo(row - 1);
            return false;
        }
    }
    running.drawUpTo(pass.lastRow);

    // The slots as the last position left them, and the counters past the end.
    pass.chunks.back().end.into(s);
    s.i = Value::i16(static_cast<std::int16_t>(pass.lastColumn + 1));
    s.j = Value::i16(static_cast<std::int16_t>(pass.lastRow + 1));
    return true;
}

}  // namespace gc
