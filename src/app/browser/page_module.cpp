// The module the page paints its cards with: the engine's picture pass, the
// caption with its font and the core's encoders and notes, so that the page
// shows and saves exactly the card the service would send.
//
// A painting runs to its end at once; at the yields the animation takes its
// frames at, the rows that changed since the frame before are handed to the
// page as RGBA with the moment they are due, and the page shows them at that
// pace (or all at once).
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_plan.h"
#include "app/headless.h"
#include "app/version.h"
#include "output/bmp_encoder.h"
#include "output/caption_width.h"
#include "output/card_notes.h"
#include "output/greeting.h"
#include "output/png_encoder.h"
#include "seed/name.h"

// Rows top to top + rows - 1 of the picture, as RGBA, due `ms` after the
// painting began.
EM_JS(void, gc_hand_rows, (int ms, int top, int rows, const unsigned char* rgba),
      { Module["onRows"](ms, top, rows, HEAPU8.slice(rgba, rgba + rows * 700 * 4)); });

namespace gc {
namespace {

// Finds the rows that changed since the last frame and hands them on.
class RowsHandedOn {
public:
    explicit RowsHandedOn(const PixelImage& image) : image_(image), shown_(image.width(), image.height()) {}

    void hand(int ms) {
        const int width = image_.width();
        const auto same = [&](int y) {
            const std::uint32_t* a = image_.row(y);
            const std::uint32_t* b = shown_.row(y);
            return std::equal(a, a + width, b);
        };
        int top = 0, bottom = image_.height();
        while (top < bottom && same(top)) ++top;
        while (bottom > top && same(bottom - 1)) --bottom;
        if (top == bottom && handed_) return;
        rgba_.resize(static_cast<std::size_t>(bottom - top) * static_cast<std::size_t>(width) * 4);
        unsigned char* out = rgba_.data();
        for (int y = top; y < bottom; ++y) {
            std::uint32_t* kept = shown_.row(y);
            const std::uint32_t* row = image_.row(y);
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = row[x];
                kept[x] = p;
                *out++ = static_cast<unsigned char>(p >> 16);
                *out++ = static_cast<unsigned char>(p >> 8);
                *out++ = static_cast<unsigned char>(p);
                *out++ = 255;
            }
        }
        gc_hand_rows(ms, top, bottom - top, rgba_.data());
        handed_ = true;
    }

private:
    const PixelImage& image_;
    PixelImage shown_;  // the picture as the page has been handed it
    std::vector<unsigned char> rgba_;
    bool handed_ = false;
};

// At the yields of the animation's plan: the scan paints every row above
// first, then the rows that changed go to the page.
class PacedPage final : public Host {
public:
    PacedPage(const FramePlan& plan, RowsHandedOn& rows) : plan_(plan), rows_(rows) {}
    bool showsPictureAtNextYield() const override { return planned(); }
    void yieldToEvents() override {
        if (planned()) rows_.hand(plan_.startMs(taken_++));
        ++yields_;
    }

private:
    bool planned() const {
        return taken_ < static_cast<int>(plan_.yields.size()) &&
               plan_.yields[static_cast<std::size_t>(taken_)] == yields_;
    }
    const FramePlan& plan_;
    RowsHandedOn& rows_;
    int yields_ = 0;
    int taken_ = 0;
};

struct Painted {
    std::unique_ptr<HeadlessCard> card;
    std::optional<std::string> greeting;
};
Painted painted;
std::string answer;  // the text or bytes last returned to the page

const char* say(std::string text) {
    answer = std::move(text);
    return answer.c_str();
}

std::optional<std::string> checkGreeting(const std::string& text) {
    if (auto problem = greetingProblem(text); problem || (problem = greetingFitProblem(text)))
        return "bad greeting: " + *problem;
    return std::nullopt;
}

}  // namespace
}  // namespace gc

using namespace gc;

extern "C" {

// What is wrong with a name or a greeting, in the service's words; "" when
// nothing is.
EMSCRIPTEN_KEEPALIVE const char* gc_name_problem(const char* name) {
    const auto problem = nameProblem(name);
    return say(problem ? "bad name: " + *problem : "");
}
EMSCRIPTEN_KEEPALIVE const char* gc_greeting_problem(const char* greeting) {
    return say(checkGreeting(greeting).value_or(""));
}

// Paints a card: hasGreeting 0 for the usual wish; settings are SLOT=VALUE
// separated by spaces. With paced, the rows go to the page at the
// animation's frames, else once, finished. "" on success, else why not.
EMSCRIPTEN_KEEPALIVE const char* gc_paint(const char* name, int hasGreeting, const char* greeting, const char* settings,
                                          int paced) {
    painted = {};
    if (const auto problem = nameProblem(name)) return say("bad name: " + *problem);
    std::optional<std::string> own;
    if (hasGreeting) {
        if (const auto problem = checkGreeting(greeting)) return say(*problem);
        own = greeting;
    }
    std::vector<ParamSetting> overrides;
    std::istringstream words(settings);
    for (std::string word; words >> word;) {
        ParsedSetting parsed = parseParamSetting(word);
        if (!parsed.setting) return say("bad setting: " + *parsed.problem);
        overrides.push_back(*parsed.setting);
    }
    auto card = std::make_unique<HeadlessCard>(name, std::move(overrides));
    card->card().setThreads(1);
    card->card().setGreeting(own);
    RowsHandedOn rows(card->image());
    const int yieldCount = static_cast<int>(card->card().state().vis.num()) + 1;
    const FramePlan plan = planFrames(defaultAnimationSeconds, yieldCount);
    PacedPage page(plan, rows);
    if (paced) card->setHost(&page);
    const bool finished = card->card().newpicture();
    card->setHost(nullptr);
    if (!finished) return say("the picture pass did not finish");
    card->card().releasePassMemory();
    rows.hand(paced ? plan.startMs(plan.frames() - 1) : 0);
    painted = {std::move(card), std::move(own)};
    return say("");
}

// The last card painted as a file: 0 PNG (with its notes), 1 BMP. Returns
// its size; gc_bytes() is where its bytes are. 0 when there is no card.
EMSCRIPTEN_KEEPALIVE int gc_encode(int format) {
    answer.clear();
    if (!painted.card) return 0;
    StringSink sink(answer);
    const PixelImage& image = painted.card->image();
    const bool done = format == 0
                          ? writePng(sink, image, cardNotes(painted.card->card().state(), version, painted.greeting))
                          : writeBmp(sink, image);
    if (!done) answer.clear();
    return static_cast<int>(answer.size());
}
EMSCRIPTEN_KEEPALIVE const char* gc_bytes() { return answer.data(); }

// The caption's text, for the picture's description.
EMSCRIPTEN_KEEPALIVE const char* gc_caption(const char* name, int hasGreeting, const char* greeting) {
    return say(captionText(name, hasGreeting ? std::optional<std::string>(greeting) : std::nullopt));
}

}  // extern "C"
