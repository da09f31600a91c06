#include "platform/backends/sdl/x11_text.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace x11text {
namespace {

using Clock = std::chrono::steady_clock;

// Xlib may hold an event the socket no longer shows, so a wait looks at its queue this often.
constexpr int queueLookMs = 10;

Display* helperOn = nullptr;
Window helper = None; // an unmapped window of ours that the clipboard's owner writes to

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

Window helperWindow(Display* d) {
    if (helperOn == d && helper != None) return helper;
    XSetWindowAttributes a{};
    a.event_mask = PropertyChangeMask;
    helper = XCreateWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, CopyFromParent, InputOnly,
                           CopyFromParent, CWEventMask, &a);
    helperOn = d;
    return helper;
}

struct Wanted {
    Window window;
    int type;
    Atom property; // PropertyNotify: this property got a new value
};

Bool matches(Display*, XEvent* e, XPointer arg) {
    const Wanted* w = reinterpret_cast<const Wanted*>(arg);
    if (e->type != w->type || e->xany.window != w->window) return False;
    return e->type != PropertyNotify ||
           (e->xproperty.atom == w->property && e->xproperty.state == PropertyNewValue);
}

// Takes the wanted event from the connection, leaving every other one for SDL; false when it
// has not come within ms.
bool await(Display* d, Wanted wanted, XEvent& e, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (XCheckIfEvent(d, &e, matches, reinterpret_cast<XPointer>(&wanted))) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(std::min<long>(left, queueLookMs)));
    }
}

// What a transfer of an earlier read left behind must not count for this one.
void discardEvents(Display* d, Window w) {
    XEvent e;
    while (XCheckTypedWindowEvent(d, w, SelectionNotify, &e) ||
           XCheckTypedWindowEvent(d, w, PropertyNotify, &e)) {
    }
}

struct Part {
    bool ok = false;
    Atom type = None;
    int format = 0;
    unsigned long after = 0; // bytes beyond what was read
    std::string bytes;
};

// The property's value, read and deleted (which asks an INCR owner for the next part).
Part takeProperty(Display* d, Window w, Atom property, std::size_t limit) {
    Part p;
    unsigned long items = 0;
    unsigned char* data = nullptr;
    const long words = static_cast<long>(limit / 4 + 1);
    if (XGetWindowProperty(d, w, property, 0, words, True, AnyPropertyType, &p.type, &p.format,
                           &items, &p.after, &data) != Success)
        return p;
    if (data) {
        if (p.format == 8) p.bytes.assign(reinterpret_cast<const char*>(data), items);
        XFree(data);
    }
    p.ok = true;
    return p;
}

const DesktopText unreadable{false, ""};

} // namespace

DesktopText clipboard(Display* d, std::size_t limit, int waitMs) {
    const Atom selection = atom(d, "CLIPBOARD"), utf8 = atom(d, "UTF8_STRING"),
               incr = atom(d, "INCR"), property = atom(d, "VORLA_CLIPBOARD");
    if (XGetSelectionOwner(d, selection) == None) return {true, ""};
    const Window w = helperWindow(d);
    discardEvents(d, w);
    XDeleteProperty(d, w, property);
    XConvertSelection(d, selection, utf8, property, w, CurrentTime);
    XEvent e;
    if (!await(d, {w, SelectionNotify, None}, e, waitMs) || e.xselection.property == None)
        return unreadable;
    const Part first = takeProperty(d, w, property, limit);
    if (!first.ok) return unreadable;
    if (first.type != incr) {
        if (first.type != utf8 || first.format != 8 || first.after > 0 ||
            first.bytes.size() > limit)
            return unreadable;
        return {true, first.bytes};
    }
    // In parts: each one written after the last was deleted, an empty one at the end. The
    // notice of the INCR property itself may still be waiting: a notice of a property that
    // is no longer there is that one.
    std::string text;
    for (;;) {
        if (!await(d, {w, PropertyNotify, property}, e, waitMs)) return unreadable;
        const Part part = takeProperty(d, w, property, limit);
        if (part.ok && part.type == None) continue;
        if (!part.ok || part.after > 0 || part.type != utf8) return unreadable;
        if (part.bytes.empty()) return {true, text};
        if (text.size() + part.bytes.size() > limit) return unreadable;
        text += part.bytes;
    }
}

void forget(Display* d) {
    if (helperOn == d && helper != None) XDestroyWindow(d, helper);
    helper = None;
    helperOn = nullptr;
}

} // namespace x11text
