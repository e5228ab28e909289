#pragma once
// The toolkit drops a window manager's request to close a window that a modal
// dialog blocks, so the main window could not be closed while the name
// dialog is open. On X11 this filter takes that request first and closes the
// widget as its close button would: the main window then ends the program,
// which cancels the dialog.
#include <QAbstractNativeEventFilter>
#include <cstdint>

namespace gc::desktop {

class BlockedWindowCloser final : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application's event dispatcher for its lifetime.
    BlockedWindowCloser();
    ~BlockedWindowCloser() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::uint32_t protocols_ = 0;     // WM_PROTOCOLS; 0 when not on X11
    std::uint32_t deleteWindow_ = 0;  // WM_DELETE_WINDOW
};

}  // namespace gc::desktop
