#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "app/card.h"
#include "app/headless.h"
#include "render/fast_scan.h"
#include "runtime/clock.h"
#include "plain_surface.h"
#include "runtime/image_surface.h"
#include "runtime/scaled_surface.h"
#include "runtime/screen_surface.h"

namespace gc {
namespace {

class Given final : public NameDialog {
public:
    explicit Given(std::string n) : name(std::move(n)) {}
    std::string ask(const std::string&) override { return name; }
    std::string name;
};

std::vector<ParamSetting> settings(const std::vector<std::string>& texts) {
    std::vector<ParamSetting> out;
    for (const auto& t : texts) out.push_back(*parseParamSetting(t).setting);
    return out;
}

struct Drawn {
    PixelImage image;
    PictureState state;
};

// `pictures` passes in a row: from the second on, a picture starts from the
// slots the one before left.
template <typename Shown>
Drawn draw(Surface& picture, Shown& shown, const std::string& name, const std::vector<std::string>& set,
           int threads, int pictures, Host* host = nullptr) {
    ImageSurface copy(700, 525);
    NoWindow window;
    NoYield noYield;
    Given dialog(name);
    FixedClock clock("01-03-2010", "14:05:09");
    Card card(Platform{picture, copy, window, host ? *host : noYield, dialog, clock});
    card.setThreads(threads);
    card.setOverrides(settings(set));
    card.setup();
    card.askname();
    card.makepalette();
    for (int k = 0; k < pictures; ++k) card.newpicture();
    return {shown.image().copy(), card.state()};
}

void expectSameSlots(const PictureState& a, const PictureState& b) {
    for (auto slot : {&PictureState::i, &PictureState::j, &PictureState::x, &PictureState::y, &PictureState::fi1,
                      &PictureState::fit, &PictureState::r, &PictureState::fi, &PictureState::ba, &PictureState::re,
                      &PictureState::gr, &PictureState::bl, &PictureState::barva})
        EXPECT_EQ(a.*slot, b.*slot);
}

void expectSamePicture(const std::string& name, const std::vector<std::string>& set) {
    PlainSurface plain;
    const Drawn reference = draw(plain, plain.image, name, set, 1, 2);
    for (int threads : {2, 3}) {
        SCOPED_TRACE(threads);
        ImageSurface fast(700, 525);
        const Drawn got = draw(fast, fast, name, set, threads, 2);
        EXPECT_TRUE(got.image == reference.image);
        expectSameSlots(got.state, reference.state);
    }
}

// Every base variant with every channel and colour-index variant.
class EveryVariant : public ::testing::TestWithParam<int> {};

TEST_P(EveryVariant, FastPictureIsThePlainOne) {
    const int tip1 = GetParam();
    for (int tip2 = 1; tip2 <= channelVariants; ++tip2) {
        for (int tip3 = 1; tip3 <= indexVariants; ++tip3) {
            SCOPED_TRACE("tip2=" + std::to_string(tip2) + " tip3=" + std::to_string(tip3));
            PlainSurface plain;
            const std::vector<std::string> set = {"tip1=" + std::to_string(tip1), "tip2=" + std::to_string(tip2),
                                                  "tip3=" + std::to_string(tip3)};
            const Drawn reference = draw(plain, plain.image, "ana novak", set, 1, 1);
            ImageSurface fast(700, 525);
            const Drawn got = draw(fast, fast, "ana novak", set, 2, 1);
            EXPECT_TRUE(got.image == reference.image);
            expectSameSlots(got.state, reference.state);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BaseVariants, EveryVariant, ::testing::Range(1, baseVariants + 1));

// Cards whose positions fail statements where the fast pass's chunks meet,
// so that what a chunk's first positions inherit matters.
struct ChunkEdgeCase {
    const char* name;
    std::vector<std::string> set;
};
const ChunkEdgeCase chunkEdgeCases[] = {
    {"", {}},
    {"janez novak", {}},
    {"zzzzzzzzzz", {"pozic0=1e9"}},  // palette rows out of range: black strokes
    // fit is exactly 0 at every position: colour-index variant 3 fails
    // everywhere and barva keeps the previous picture's value throughout.
    {"ana", {"tip3=3", "fi0=0", "korakfi1=0"}},
    // fit reaches exactly 0 at the first position of a row, where chunks
    // begin: one failing position right at a chunk's start.
    {"ana", {"tip3=3", "korakfi1=1", "fi0=-45566"}},
    {"ana", {"tip3=3", "korakfi1=1", "fi0=-91832"}},
    {"ana", {"tip3=3", "korakfi1=1", "fi0=-138098"}},
    {"ana", {"tip3=3", "korakfi1=1", "fi0=-184364"}},
    // The centre on the origin: fi fails at x = 0 on every row.
    {"ana", {"r0=0", "tip1=2"}},
    // The same where the base formula does not read fi, so that fi is
    // worked out only where a chunk hands it on.
    {"ana", {"r0=0", "tip1=1"}},
    {"ana", {"tip1=0", "tip2=-3", "tip3=1e9"}},
};

TEST(FastScan, NamesAndInheritedValuesAcrossChunks) {
    for (const auto& r : chunkEdgeCases) {
        SCOPED_TRACE(r.name);
        expectSamePicture(r.name, r.set);
    }
}

// Print cards: every base variant once, the channel and colour-index
// variants taking turns, at even and odd stroke widths (an odd width lies
// evenly about the stroke, an even one does not).
struct ScaledCase {
    int scale, tip1, tip2, tip3;
};
std::vector<ScaledCase> scaledCases() {
    std::vector<ScaledCase> out;
    for (int tip1 = 1; tip1 <= baseVariants; ++tip1)
        out.push_back({tip1 % 2 ? 2 : 3, tip1, tip1 % channelVariants + 1, tip1 % indexVariants + 1});
    out.push_back({4, 7, 2, 3});
    return out;
}

TEST(FastScan, PrintCardIsThePlainPrintCard) {
    for (const ScaledCase& c : scaledCases()) {
        const std::vector<std::string> set = {"tip1=" + std::to_string(c.tip1), "tip2=" + std::to_string(c.tip2),
                                              "tip3=" + std::to_string(c.tip3)};
        SCOPED_TRACE("scale " + std::to_string(c.scale) + " " + ::testing::PrintToString(set));
        PlainScaledSurface plain(c.scale);
        const Drawn reference = draw(plain, plain.image, "ana novak", set, 1, 1);
        ScaledSurface fast(700, 525, c.scale);
        const Drawn got = draw(fast, fast, "ana novak", set, 2, 1);
        EXPECT_TRUE(got.image == reference.image);
        expectSameSlots(got.state, reference.state);
    }
}

// A high-resolution screen draws the card and its large copy in the same
// pass: each must be what a surface of its own would hold.
TEST(FastScan, ScreenDrawsTheCardAndTheLargeCopyInOnePass) {
    for (int scale : {2, 3}) {
        SCOPED_TRACE(scale);
        ScreenSurface screen(700, 525);
        screen.setScale(scale);
        PlainScaledSurface plainLarge(scale);
        PlainSurface plainCard;
        const Drawn large = draw(plainLarge, plainLarge.image, "zoe", {}, 1, 1);
        const Drawn card = draw(plainCard, plainCard.image, "zoe", {}, 1, 1);
        draw(screen, screen, "zoe", {}, 2, 1);
        EXPECT_TRUE(screen.shown() == large.image);
        EXPECT_TRUE(screen.image() == card.image);
    }
}

// Which renderer paints a surface is one question: whether the surface gives
// stroke pixels. The fast pass draws on every one that does, the print
// surface at scale 1 included, and leaves the others to the plain scan.
TEST(FastScan, DrawsOnEverySurfaceThatGivesStrokePixelsAndOnNoOther) {
    const struct {
        const char* surface;
        std::function<std::unique_ptr<Surface>()> make;
        bool fast;
    } rows[] = {
        {"card", [] { return std::make_unique<ImageSurface>(700, 525); }, true},
        {"print at scale 1", [] { return std::make_unique<ScaledSurface>(700, 525, 1); }, true},
        {"print at scale 3", [] { return std::make_unique<ScaledSurface>(700, 525, 3); }, true},
        {"screen at ratio 2",
         [] {
             auto screen = std::make_unique<ScreenSurface>(700, 525);
             screen->setScale(2);
             return screen;
         },
         true},
        {"lines only", [] { return std::make_unique<PlainSurface>(); }, false},
    };
    HeadlessCard card("zoe");
    card.card().drawParams();
    NoYield host;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.surface);
        const std::unique_ptr<Surface> surface = r.make();
        PictureState s = card.card().state();
        FastScan fast(2);
        ASSERT_TRUE(fast.scan(s, *surface, host, {}));
        EXPECT_EQ(fast.strokes().rows > 0, r.fast);
        EXPECT_EQ(s.j.num(), 526);
    }
}

// What the plain scan draws at a position, in the fast pass's terms. The
// colour counts only where a stroke is drawn.
PositionStrokes drawnBy(const PlotLocals& p) {
    PositionStrokes out{};
    for (int k = 0; k < 2; ++k) {
        const Stroke& st = p.strokes[static_cast<std::size_t>(k)];
        const auto l = st.drawn ? roundLine(st.x1, st.y1, st.x2, st.y2) : std::nullopt;
        out.lines[k].x1 = notDrawn;
        if (!l) continue;
        out.lines[k] = Line16{static_cast<std::int16_t>(l->x1), static_cast<std::int16_t>(l->y1),
                              static_cast<std::int16_t>(l->x2), static_cast<std::int16_t>(l->y2)};
        out.pixel = 0xFF000000u | p.colour;
    }
    return out;
}

bool sameDrawing(const PositionStrokes& a, const PositionStrokes& b) {
    for (int k = 0; k < 2; ++k) {
        const Line16 &l = a.lines[k], &m = b.lines[k];
        if (a.drawn(k) != b.drawn(k)) return false;
        if (a.drawn(k) && (a.pixel != b.pixel || l.x1 != m.x1 || l.y1 != m.y1 || l.x2 != m.x2 || l.y2 != m.y2))
            return false;
    }
    return true;
}

// Later strokes paint over most of a picture, so equal pictures can hide a
// wrong stroke: here every position's strokes are compared with those the
// plain scan draws there.
TEST(FastScan, EveryPositionDrawsThePlainScansStrokes) {
    for (const auto& r : chunkEdgeCases) {
        SCOPED_TRACE(std::string("'") + r.name + "' " + ::testing::PrintToString(r.set));
        HeadlessCard card(r.name, settings(r.set));
        card.card().drawParams();
        const PictureState start = card.card().state();
        NoYield host;

        PictureState plain = start;
        ImageSurface plainPicture(700, 525);
        std::vector<PositionStrokes> want;
        scanpixels(plain, plainPicture, host, {},
                   [&want](const PictureState&, const PlotLocals& p) { want.push_back(drawnBy(p)); });

        // Four threads' chunks begin on every row where one or two threads'
        // chunks begin; three threads' elsewhere.
        for (int threads : {1, 3, 4}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            PictureState s = start;
            ImageSurface picture(700, 525);
            FastScan fast(threads);
            ASSERT_TRUE(fast.scan(s, picture, host, {}));
            const StrokeRows got = fast.strokes();
            ASSERT_EQ(static_cast<std::size_t>(got.rows) * static_cast<std::size_t>(got.columns), want.size());
            long wrong = 0;
            std::string first;
            for (std::size_t n = 0; n < want.size(); ++n) {
                if (sameDrawing(got.strokes[n], want[n])) continue;
                if (wrong++ == 0)
                    first = "row " + std::to_string(n / static_cast<std::size_t>(got.columns)) + " column " +
                            std::to_string(n % static_cast<std::size_t>(got.columns));
            }
            EXPECT_EQ(wrong, 0) << "first at " << first;
            expectSameSlots(s, plain);
            EXPECT_TRUE(picture.image() == plainPicture.image());
        }
    }
}

// A window that shows the picture at some yields only, and keeps what it
// showed. In between, the fast scan holds strokes back and draws them in
// batches of differing sizes.
class ShowsAtSomeRows final : public Host {
public:
    ShowsAtSomeRows(const ImageSurface& picture, std::set<int> rows) : picture_(picture), rows_(std::move(rows)) {}
    bool showsPictureAtNextYield() const override { return rows_.count(yields_) > 0; }
    void yieldToEvents() override {
        if (rows_.count(yields_)) shown.push_back(picture_.image().copy());
        ++yields_;
    }
    std::vector<PixelImage> shown;

private:
    const ImageSurface& picture_;
    std::set<int> rows_;
    int yields_ = 0;
};

TEST(FastScan, PictureShownBetweenRowsHoldsEveryRowAbove) {
    const std::set<int> rows{0, 1, 2, 3, 40, 41, 47, 160, 161, 300, 301, 302, 420, 525};
    PlainSurface plain;
    ShowsAtSomeRows plainHost(plain.image, rows);
    const Drawn reference = draw(plain, plain.image, "zoe", {}, 1, 1, &plainHost);
    ImageSurface fast(700, 525);
    ShowsAtSomeRows fastHost(fast, rows);
    const Drawn got = draw(fast, fast, "zoe", {}, 2, 1, &fastHost);
    ASSERT_EQ(fastHost.shown.size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(*std::next(rows.begin(), static_cast<long>(k)));
        EXPECT_TRUE(fastHost.shown[k] == plainHost.shown[k]);
    }
    EXPECT_TRUE(got.image == reference.image);
}

}  // namespace
}  // namespace gc
