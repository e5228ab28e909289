#pragma once
// WebP files: an animation built frame by frame, and a single picture as a
// still. Both lossless: every frame decodes to exactly the pixels given.
//
// An animation keeps one picture, the previous frame, and stores of each
// later frame only the rectangle that changed, its unchanged pixels
// transparent so that the frame below shows through. The rectangles are
// encoded on threads of their own while the caller makes the next frame.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "runtime/pixel_image.h"
#include "runtime/problem.h"

namespace gc {

struct WebpRect {
    int left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const WebpRect&, const WebpRect&) = default;
};

class WebpAnimation {
public:
    // Plays once and then keeps showing its last frame. With threads <= 1
    // every frame is encoded in add() itself.
    WebpAnimation(int width, int height, int threads = 1);
    ~WebpAnimation();
    WebpAnimation(const WebpAnimation&) = delete;
    WebpAnimation& operator=(const WebpAnimation&) = delete;

    // A frame of the animation's size, shown from startMs on (not earlier
    // than the previous frame). A frame the same as the previous one only
    // lengthens that one. False once anything has failed; problem() then
    // says why.
    bool add(const PixelImage& frame, int startMs);
    // The file, the last frame shown until endMs; empty on failure.
    std::string finish(int endMs);

    // Frames stored so far.
    int frames() const { return static_cast<int>(frames_.size()); }
    Problem problem() const;

private:
    struct Frame {
        WebpRect rect;
        int startMs;
        bool blend;
        PixelImage pixels;   // until encoded; 0xAARRGGBB
        std::string stream;  // the encoded rectangle
        bool encoded = false;
    };

    void encode(Frame& frame);
    void work();
    void stopWorkers();
    void fail(const std::string& why);
    bool failed() const;

    int width_, height_;
    PixelImage previous_;
    std::deque<Frame> frames_;  // a deque: workers hold on to frames while more are added
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Frame*> queue_;
    int busy_ = 0;
    bool stopping_ = false;
    // Plain threads, joined by stopWorkers: the WebAssembly build's C++
    // library has no std::jthread.
    std::vector<std::thread> workers_;
    Problem problem_;
};

// A single lossless picture; empty when it cannot be encoded.
std::string encodeWebpStill(const PixelImage& image);

}  // namespace gc
