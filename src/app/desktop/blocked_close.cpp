/*
 * Closes a top-level window on X11 when the window manager asks to delete it while a modal dialog
 * is active. The constructor looks up the two atoms that mark such a request and installs the
 * filter, and nativeEventFilter matches each client message against them. Without the xcb build
 * option every event passes through.
 */
#include "app/desktop/blocked_close.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>
#include <cstdlib>
#include <cstring>

#ifdef GC_LINK_XCB
#include <xcb/xcb.h>
#endif

namespace gc::desktop {

namespace {

#ifdef GC_LINK_XCB
// Asks only for an atom that already exists (only_if_exists is 1), so none is created; with no
// reply it gives 0, which leaves the filter idle.
std::uint32_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const std::uint32_t a = reply ? reply->atom : 0;
    std::free(reply);
    return a;
}
#endif

}  // namespace

BlockedWindowCloser::BlockedWindowCloser() {
#ifdef GC_LINK_XCB
    // Null when the application is not on X11, so both atoms stay 0.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        protocols_ = atom(x11->connection(), "WM_PROTOCOLS");
        deleteWindow_ = atom(x11->connection(), "WM_DELETE_WINDOW");
    }
#endif
    QCoreApplication::instance()->installNativeEventFilter(this);
}

BlockedWindowCloser::~BlockedWindowCloser() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool BlockedWindowCloser::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
#ifdef GC_LINK_XCB
    if (protocols_ == 0 || eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client, as a window manager's request is, so it
    // is masked off before the type is compared.
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* request = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (request->type != protocols_ || request->format != 32 || request->data.data32[0] != deleteWindow_) return false;
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return false;  // the toolkit closes an unblocked window itself
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == modal || !w->testAttribute(Qt::WA_WState_Created) || w->internalWinId() != request->window) continue;
        // Not from inside the filter: closing may start nested event loops.
        QMetaObject::invokeMethod(
            w, [w] { w->close(); }, Qt::QueuedConnection);
        // The event is consumed, so the toolkit does not also see it.
        return true;
    }
#else
    (void)eventType;
    (void)message;
#endif
    return false;
}

}  // namespace gc::desktop
