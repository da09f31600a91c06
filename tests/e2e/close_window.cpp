// Presses a window's close button the way a window manager does: a WM_DELETE_WINDOW message.
//   e2e_close WINDOW-ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2e_close WINDOW-ID\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    // Base 0 accepts both decimal and 0x-prefixed window ids.
    const Window w = std::strtoul(argv[1], nullptr, 0);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    // With format 32 Xlib reads data.l, whose elements are longs even where a long has 64 bits.
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window.
    const Status sent = XSendEvent(d, w, False, NoEventMask, &e);
    // Closing also flushes the queued request; without that the message might never leave this
    // process. The status tells only whether the event could be encoded, not whether the window
    // reacted.
    XCloseDisplay(d);
    return sent ? 0 : 1;
}
