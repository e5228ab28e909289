#include "output/webp_file.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <new>

namespace gc {

namespace {

// Lossless at a low effort. On a card's frames the quickest setting gives
// files twice the size; more effort than this makes them only a little
// smaller and takes several times as long.
bool losslessConfig(WebPConfig& config) {
    if (!WebPConfigInit(&config) || !WebPConfigLosslessPreset(&config, 1)) return false;
    config.quality = 25;
    return WebPValidateConfig(&config) != 0;
}

// The encoder's ARGB picture over an image's pixels, without a copy: both
// keep a pixel as one 0xAARRGGBB word.
WebPPicture argbView(const PixelImage& image) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = image.width();
    picture.height = image.height();
    picture.argb = const_cast<std::uint32_t*>(image.bits());
    picture.argb_stride = image.width();
    return picture;
}

// Empty when the picture cannot be encoded. Unless config.exact is set, the
// encoder may rewrite the colour of transparent pixels, so the picture must
// then be the caller's own.
std::string encodeLossless(WebPPicture& picture, const WebPConfig& config) {
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    std::string bytes;
    if (WebPEncode(&config, &picture)) bytes.assign(reinterpret_cast<const char*>(writer.mem), writer.size);
    WebPMemoryWriterClear(&writer);
    return bytes;
}

// The smallest rectangle holding every pixel that differs, its corner moved
// to even coordinates as the file format needs; empty when none differs.
WebpRect changedRect(const PixelImage& before, const PixelImage& after) {
    int top = -1, bottom = -1, left = after.width(), right = -1;
    for (int y = 0; y < after.height(); ++y) {
        const std::uint32_t* a = before.row(y);
        const std::uint32_t* b = after.row(y);
        int first = 0;
        while (first < after.width() && a[first] == b[first]) ++first;
        if (first == after.width()) continue;
        int last = after.width() - 1;
        while (a[last] == b[last]) --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    left &= ~1;
    top &= ~1;
    return {left, top, right - left + 1, bottom - top + 1};
}

// The rectangle of `after`, with the pixels that `before` already shows
// made transparent: they compress to almost nothing and show what is below.
PixelImage changedPixels(const PixelImage& before, const PixelImage& after, const WebpRect& rect) {
    PixelImage out(rect.width, rect.height, 0);
    for (int y = 0; y < rect.height; ++y) {
        const std::uint32_t* a = before.row(rect.top + y) + rect.left;
        const std::uint32_t* b = after.row(rect.top + y) + rect.left;
        std::uint32_t* o = out.row(y);
        for (int x = 0; x < rect.width; ++x) o[x] = a[x] == b[x] ? 0u : b[x] | 0xFF000000u;
    }
    return out;
}

}  // namespace

WebpAnimation::WebpAnimation(int width, int height, int threads)
    : width_(width), height_(height) {
    try {
        if (threads > 1)
            for (int k = 0; k < threads; ++k) workers_.emplace_back([this] { work(); });
    } catch (...) {
        stopWorkers();
        throw;
    }
}

WebpAnimation::~WebpAnimation() { stopWorkers(); }

void WebpAnimation::stopWorkers() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
    workers_.clear();
}

Problem WebpAnimation::problem() const {
    std::lock_guard lock(mutex_);
    return problem_;
}

bool WebpAnimation::failed() const {
    std::lock_guard lock(mutex_);
    return static_cast<bool>(problem_);
}

void WebpAnimation::fail(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (!problem_) problem_ = why;
}

void WebpAnimation::encode(Frame& frame) {
    WebPConfig config;
    WebPPicture picture = argbView(frame.pixels);
    std::string stream = losslessConfig(config) ? encodeLossless(picture, config) : std::string();
    std::lock_guard lock(mutex_);
    frame.pixels = PixelImage();
    const bool empty = stream.empty();
    frame.stream = std::move(stream);
    frame.encoded = true;
    if (empty && !problem_) problem_ = "a frame of the animation could not be encoded";
}

void WebpAnimation::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        Frame* frame = queue_.front();
        queue_.pop_front();
        ++busy_;
        lock.unlock();
        encode(*frame);
        lock.lock();
        --busy_;
        changed_.notify_all();
    }
}

bool WebpAnimation::add(const PixelImage& given, int startMs) {
    if (failed()) return false;
    if (given.width() != width_ || given.height() != height_) {
        fail("a frame is not the size of the animation");
        return false;
    }
    if (!frames_.empty() && startMs < frames_.back().startMs) {
        fail("a frame starts before the one it follows");
        return false;
    }
    PixelImage frame;
    try {
        frame = given.copy();  // the caller goes on drawing on its own
    } catch (const std::bad_alloc&) {
        fail("not enough memory for a frame of the animation");
        return false;
    }
    Frame f{{}, startMs, false, {}, {}};
    if (frames_.empty()) {
        f.rect = {0, 0, frame.width(), frame.height()};
        f.pixels = frame.copy();
    } else {
        f.rect = changedRect(previous_, frame);
        if (f.rect.width == 0) return true;  // the previous frame just stays longer
        f.blend = true;
        f.pixels = changedPixels(previous_, frame, f.rect);
    }
    previous_ = std::move(frame);
    Frame& stored = frames_.emplace_back(std::move(f));
    if (workers_.empty()) {
        encode(stored);
        return !failed();
    }
    // At most a frame a worker waits, so that the pictures held stay few.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return queue_.size() < workers_.size() || problem_; });
    queue_.push_back(&stored);
    changed_.notify_all();
    return !problem_;
}

std::string WebpAnimation::finish(int endMs) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.empty() && busy_ == 0; });
    }
    if (failed()) return {};
    if (frames_.empty()) {
        fail("the animation has no frames");
        return {};
    }
    if (endMs <= frames_.back().startMs) {
        fail("the last frame ends before it starts");
        return {};
    }
    WebPMux* mux = WebPMuxNew();
    if (!mux) {
        fail("not enough memory for the animation");
        return {};
    }
    WebPMuxAnimParams params{0xFF000000u, 1};  // black, played once
    bool ok = WebPMuxSetCanvasSize(mux, width_, height_) == WEBP_MUX_OK &&
              WebPMuxSetAnimationParams(mux, &params) == WEBP_MUX_OK;
    for (std::size_t k = 0; ok && k < frames_.size(); ++k) {
        const Frame& f = frames_[k];
        const int endOfFrame = k + 1 < frames_.size() ? frames_[k + 1].startMs : endMs;
        WebPMuxFrameInfo info{};
        info.bitstream.bytes = reinterpret_cast<const std::uint8_t*>(f.stream.data());
        info.bitstream.size = f.stream.size();
        info.x_offset = f.rect.left;
        info.y_offset = f.rect.top;
        info.duration = endOfFrame - f.startMs;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = WEBP_MUX_DISPOSE_NONE;
        info.blend_method = f.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
        ok = WebPMuxPushFrame(mux, &info, 0) == WEBP_MUX_OK;
    }
    WebPData data;
    WebPDataInit(&data);
    ok = ok && WebPMuxAssemble(mux, &data) == WEBP_MUX_OK;
    std::string bytes;
    if (ok) bytes.assign(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    WebPMuxDelete(mux);
    if (bytes.empty()) fail("the animation could not be put together");
    return bytes;
}

std::string encodeWebpStill(const PixelImage& image) {
    WebPConfig config;
    if (image.empty() || !losslessConfig(config)) return {};
    config.exact = 1;  // the encoder then only reads the pixels
    WebPPicture picture = argbView(image);
    return encodeLossless(picture, config);
}

}  // namespace gc
