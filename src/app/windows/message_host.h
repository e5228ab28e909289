#pragma once
// The scan's yield on Windows: the messages waiting are dispatched (a button
// pressed runs its command here), and the picture is shown at the pace of
// the animated card (app/frame_pacer.h): at the yields where it takes its
// frames, each no sooner than its time. While a frame waits, messages are
// dispatched as they come, so the buttons and keys work.
#include <windows.h>

#include <functional>

#include "app/frame_pacer.h"
#include "runtime/platform.h"

namespace gc::windows {

class MessageHost final : public Host {
public:
    // picture: the window repainted when a frame is shown. preTranslate: what
    // the program's own loop does with a message first (keys, tabbing); true
    // when it took the message. paced: a frame waits for its time; otherwise
    // frames follow each other as fast as the pass goes (tests).
    MessageHost(std::function<HWND()> picture, std::function<bool(MSG&)> preTranslate, bool paced)
        : picture_(std::move(picture)), preTranslate_(std::move(preTranslate)), paced_(paced) {}

    void beginPass() { pacer_.beginPass(); }
    void finishNow() { pacer_.finishNow(); }
    int framesTaken() const { return pacer_.framesTaken(); }

    void yieldToEvents() override;
    bool showsPictureAtNextYield() const override { return picture_() != nullptr && pacer_.frameDue(); }

private:
    // Dispatches messages until the frame's time, or until it is not to be
    // shown or the program is quitting.
    void waitFor(const FramePacer::Frame& frame);

    std::function<HWND()> picture_;
    std::function<bool(MSG&)> preTranslate_;
    bool paced_;
    FramePacer pacer_;
};

// Dispatches every message waiting; false once the program was asked to
// quit (the quit message is posted again for the loop that ends it).
bool dispatchPending(const std::function<bool(MSG&)>& preTranslate);

}  // namespace gc::windows
