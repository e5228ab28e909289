#include "app/desktop/destroyed_windows.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define GC_HAVE_XCB 1
#endif

namespace gc::desktop {

DestroyedWindowCloser::DestroyedWindowCloser() { QCoreApplication::instance()->installNativeEventFilter(this); }

DestroyedWindowCloser::~DestroyedWindowCloser() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool DestroyedWindowCloser::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef GC_HAVE_XCB
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY) return false;
    const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window;
    // A window the toolkit destroyed itself no longer belongs to its widget
    // by the time the notice arrives; only one still in use was destroyed
    // from outside.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->testAttribute(Qt::WA_WState_Created) || w->internalWinId() != gone) continue;
        // Not from inside the filter: closing may start nested event loops.
        QMetaObject::invokeMethod(w, [w] { w->close(); }, Qt::QueuedConnection);
    }
#else
    (void)eventType;
    (void)message;
#endif
    return false;
}

}  // namespace gc::desktop
