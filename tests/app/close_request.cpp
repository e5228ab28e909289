// Asks an X11 window to close the way a window manager's close button does
// (WM_DELETE_WINDOW), which xdotool cannot.
//   close_request WINDOW_ID
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// Interns the atom by name, creating it if it does not exist. XCB_ATOM_NONE is returned when no
// reply comes back.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    // Status 2 means wrong usage; status 1 means no connection to the display or a failed flush.
    if (argc != 2) return 2;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    // Base 0 accepts a window id in decimal, in hex with 0x, or in octal with a leading 0.
    request.window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    request.type = atom(c, "WM_PROTOCOLS");
    request.data.data32[0] = atom(c, "WM_DELETE_WINDOW");
    request.data.data32[1] = XCB_CURRENT_TIME;
    // No event mask and no propagation, so the message goes to the client that owns the window.
    xcb_send_event(c, 0, request.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&request));
    const bool sent = xcb_flush(c) > 0;
    xcb_disconnect(c);
    return sent ? 0 : 1;
}
