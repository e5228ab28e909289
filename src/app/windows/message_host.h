#pragma once
// The scan's yield on Windows: the messages waiting are dispatched (a button
// pressed runs its command here), and the picture on screen is brought up to
// date every 40 ms rather than after every row, so showing it costs little of
// the pass.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>

#include "runtime/platform.h"

namespace gc::windows {

class MessageHost final : public Host {
public:
    static constexpr std::chrono::milliseconds refresh{40};

    // picture: the window repainted when due. preTranslate: what the
    // program's own loop does with a message first (keys, tabbing); true when
    // it took the message.
    MessageHost(std::function<HWND()> picture, std::function<bool(MSG&)> preTranslate)
        : picture_(std::move(picture)), preTranslate_(std::move(preTranslate)) {}

    void yieldToEvents() override;
    // The answer holds for the yield that follows, so that the scan which
    // brought the picture up to date for it is the one that gets shown.
    bool showsPictureAtNextYield() const override;

private:
    bool due() const { return std::chrono::steady_clock::now() - lastRefresh_ >= refresh; }

    std::function<HWND()> picture_;
    std::function<bool(MSG&)> preTranslate_;
    std::chrono::steady_clock::time_point lastRefresh_ = std::chrono::steady_clock::now();
    mutable std::optional<bool> promised_;
};

// Dispatches every message waiting; false once the program was asked to
// quit (the quit message is posted again for the loop that ends it).
bool dispatchPending(const std::function<bool(MSG&)>& preTranslate);

}  // namespace gc::windows
