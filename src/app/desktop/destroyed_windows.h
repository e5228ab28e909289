#pragma once
// On X11 another program can destroy one of our windows without asking (a
// window manager's "kill", `xdotool windowclose`). The toolkit carries on as
// if the window were still there, so a program whose main window went that
// way would run on with nothing on screen. This filter notices it and closes
// the widget as its close button would: the main window then ends the
// program, a dialog is cancelled.
#include <QAbstractNativeEventFilter>

namespace gc::desktop {

class DestroyedWindowCloser final : public QAbstractNativeEventFilter {
public:
    // Installs itself on the application's event dispatcher for its lifetime.
    DestroyedWindowCloser();
    ~DestroyedWindowCloser() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
};

}  // namespace gc::desktop
