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

void MessageHost::yieldToEvents() {
    if (const auto frame = pacer_.takeYield(picture_() != nullptr)) {
        if (paced_) waitFor(*frame);
        if (const HWND picture = picture_(); picture && pacer_.stillShown(*frame))
            RedrawWindow(picture, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    dispatchPending(preTranslate_);
}

void MessageHost::waitFor(const FramePacer::Frame& frame) {
    for (;;) {
        const auto left = pacer_.waitLeft(frame);
        if (left.count() <= 0) return;
        // Wakes for any message, queued before the wait or during it.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        // The quit message stays queued: waiting on would wake at once again.
        if (!dispatchPending(preTranslate_)) return;
    }
}

}  // namespace gc::windows
