#include "render/stroke_bands.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace gc {

namespace {

int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Draws the strokes of rows first..last, in scan order, that reach the clip.
void drawFrontToBack(const StrokeRows& strokes, const PixelBuffer& buf, int first, int last, const ClipRect& clip) {
    const int fromRow = std::max(first, firstRowReaching(strokes, clip.top));
    const int toRow = std::min(last, lastRowReaching(strokes, clip.bottom));
    if (fromRow > toRow || clip.left > clip.right || clip.top > clip.bottom) return;
    const int half = strokes.scale / 2;  // a wide stroke's reach to each side
    for (std::size_t n = strokes.index(fromRow, 0), to = strokes.index(toRow, strokes.lastColumn()); n <= to; ++n) {
        const PositionStrokes& p = strokes.strokes[n];
        for (int k = 0; k < 2; ++k) {
            if (!p.drawn(k)) continue;
            const Line16& l = p.lines[k];
            if (std::max(l.y1, l.y2) + half < clip.top || std::min(l.y1, l.y2) - half > clip.bottom) continue;
            if (std::max(l.x1, l.x2) + half < clip.left || std::min(l.x1, l.x2) - half > clip.right) continue;
            forEachSide(l, strokes.scale, [&](const IntLine& side) { rasterLine(buf, clip, side, p.pixel); });
        }
    }
}

// Draws rows of strokes back to front into a coverage, from the position
// `start` down to the first that can reach its clip. Before each position it
// answers a thread that asks for work by handing it the lower half of the
// rows still open.
class BackToFront {
public:
    static constexpr int none = -1, closed = -2;
    static constexpr long waiting = -1, refused = -2;

    BackToFront(const StrokeRows& strokes, const PixelBuffer& buf, std::vector<Coverage>& covers, int first, int threads)
        : strokes_(strokes), buf_(buf), covers_(covers), first_(first), asks_(static_cast<std::size_t>(threads)),
          answers_(static_cast<std::size_t>(threads)) {
        for (auto& a : asks_) a.store(closed);
        for (auto& a : answers_) a.store(waiting);
    }

    // Thread t draws into its coverage, already set up, from position start.
    void draw(int t, std::size_t start) {
        Coverage& cover = covers_[static_cast<std::size_t>(t)];
        std::atomic<int>& ask = asks_[static_cast<std::size_t>(t)];
        ask.store(none, std::memory_order_release);
        const std::size_t from = strokes_.index(std::max(first_, firstRowReaching(strokes_, cover.clip().top)), 0);
        const int scale = strokes_.scale, half = scale / 2;
        for (std::size_t n = start + 1; n-- > from && !cover.complete();) {
            if (const int thief = ask.load(std::memory_order_acquire); thief >= 0) answer(t, thief, n, false);
            const PositionStrokes& p = strokes_.strokes[n];
            for (int k = 1; k >= 0; --k) {
                if (!p.drawn(k)) continue;
                const Line16& l = p.lines[k];
                // One test turns a wide stroke away, rather than one a side.
                if (scale > 1 && !cover.anyOpen(std::min(l.x1, l.x2) - half, std::min(l.y1, l.y2) - half,
                                                std::max(l.x1, l.x2) + half, std::max(l.y1, l.y2) + half))
                    continue;
                // Two sides are walked faster one by one; from three on, in
                // one walk (scale 4: 12% less time, scale 8: 22%).
                if (scale < 3)
                    forEachSide(l, scale, [&](const IntLine& side) { cover.draw(buf_, side, p.pixel); });
                else
                    cover.drawWide(buf_, IntLine{l.x1, l.y1, l.x2, l.y2}, scale, p.pixel);
            }
        }
        if (const int thief = ask.exchange(closed, std::memory_order_acq_rel); thief >= 0) answer(t, thief, 0, true);
    }

    // Thread t, out of work, takes over rows from the others until none has
    // any to give.
    void help(int t) {
        std::vector<bool> refusedBy(asks_.size(), false);
        for (;;) {
            bool anyOpen = false;
            int victim = -1;
            for (std::size_t v = 0; v < asks_.size() && victim < 0; ++v) {
                if (static_cast<int>(v) == t || refusedBy[v]) continue;
                int expected = none;
                if (asks_[v].compare_exchange_strong(expected, t, std::memory_order_acq_rel)) victim = static_cast<int>(v);
                else if (expected != closed) anyOpen = true;
            }
            if (victim < 0) {
                if (!anyOpen) return;
                std::this_thread::yield();
                continue;
            }
            std::atomic<long>& answer = answers_[static_cast<std::size_t>(t)];
            long start;
            while ((start = answer.load(std::memory_order_acquire)) == waiting) std::this_thread::yield();
            answer.store(waiting, std::memory_order_relaxed);
            if (start == refused) {
                refusedBy[static_cast<std::size_t>(victim)] = true;
                continue;
            }
            draw(t, static_cast<std::size_t>(start));
        }
    }

    int handovers() const { return handovers_.load(std::memory_order_relaxed); }

private:
    // Thread t answers a thread that asked it for work: position n is the
    // next it draws, and the other starts there too. A thread that has
    // finished has nothing to give.
    void answer(int t, int thief, std::size_t n, bool finished) {
        Coverage& cover = covers_[static_cast<std::size_t>(t)];
        const int cut = finished ? -1 : cover.middleOpenRow();
        std::atomic<long>& reply = answers_[static_cast<std::size_t>(thief)];
        if (cut >= 0) {
            cover.splitOff(cut, covers_[static_cast<std::size_t>(thief)]);
            handovers_.fetch_add(1, std::memory_order_relaxed);
            reply.store(static_cast<long>(n), std::memory_order_release);
        } else {
            reply.store(refused, std::memory_order_release);
        }
        if (!finished) asks_[static_cast<std::size_t>(t)].store(none, std::memory_order_release);
    }

    const StrokeRows& strokes_;
    const PixelBuffer& buf_;
    std::vector<Coverage>& covers_;
    int first_;
    std::vector<std::atomic<int>> asks_;      // per thread: who asks it for work
    std::vector<std::atomic<long>> answers_;  // per thread: where to start, when given work
    std::atomic<int> handovers_{0};
};

}  // namespace

int drawStrokeRows(const StrokeRows& strokes, const PixelBuffer& buf, Workers& workers, std::vector<Coverage>& covers,
                   int first, int last, const std::vector<ClipRect>& parts) {
    std::atomic<std::size_t> next{0};
    if (last - first + 1 < coveredBatchRows) {
        workers.run([&](int) {
            for (std::size_t k = next++; k < parts.size(); k = next++) drawFrontToBack(strokes, buf, first, last, parts[k]);
        });
        return 0;
    }
    BackToFront team(strokes, buf, covers, first, workers.size());
    workers.run([&](int t) {
        for (std::size_t k = next++; k < parts.size(); k = next++) {
            const ClipRect& clip = parts[k];
            covers[static_cast<std::size_t>(t)].reset(clip);
            if (clip.left > clip.right || clip.top > clip.bottom) continue;
            team.draw(t, strokes.index(std::min(last, lastRowReaching(strokes, clip.bottom)), strokes.lastColumn()));
        }
        team.help(t);
    });
    return team.handovers();
}

int firstRowReaching(const StrokeRows& strokes, int top) {
    return strokes.scale == 1 ? top - strokeReach : floorDiv(top, strokes.scale) - strokeReach - 1;
}

int lastRowReaching(const StrokeRows& strokes, int bottom) {
    return strokes.scale == 1 ? bottom + strokeReach : floorDiv(bottom, strokes.scale) + strokeReach + 1;
}

std::vector<ClipRect> columnParts(const StrokeRows& strokes, int first, int last, const PixelBuffer& buf, int parts) {
    const int n = strokes.scale, reach = n == 1 ? strokeReach : strokeReach + 1;
    const int top = std::max(0, n * (first - reach)), bottom = std::min(buf.height - 1, n * (last + reach) + n - 1);
    std::vector<ClipRect> out;
    for (int k = 0; k < parts; ++k) out.push_back(ClipRect{buf.width * k / parts, top, buf.width * (k + 1) / parts - 1, bottom});
    return out;
}

std::vector<ClipRect> rowBands(const PixelBuffer& buf, int parts) {
    std::vector<ClipRect> out;
    int top = 0;
    for (int k = 1; k <= parts; ++k) {
        const int cut = k == parts ? buf.height : buf.height * k / parts / Coverage::tileSize * Coverage::tileSize;
        out.push_back(ClipRect{0, top, buf.width - 1, cut - 1});
        top = cut;
    }
    return out;
}


}  // namespace gc
