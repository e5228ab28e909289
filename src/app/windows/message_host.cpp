#include "app/windows/message_host.h"

namespace gc::windows {

bool dispatchPending(const std::function<bool(MSG&)>& preTranslate) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return false;
        }
        if (preTranslate && preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

bool MessageHost::showsPictureAtNextYield() const {
    promised_ = picture_() != nullptr && due();
    return *promised_;
}

void MessageHost::yieldToEvents() {
    const bool show = promised_.value_or(due());
    promised_.reset();
    if (show) {
        if (const HWND picture = picture_()) RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        lastRefresh_ = std::chrono::steady_clock::now();
    }
    dispatchPending(preTranslate_);
}

}  // namespace gc::windows
