// Prints a window's _NET_WM_NAME, its bytes as they are, on a line of its own each time it
// changes, until the window goes: what a window manager that reads it would show.
//   e2e_title WINDOW-ID
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

// The window going away while it is read ends the watch.
int windowGone(Display*, XErrorEvent*) { _exit(0); }

std::string nameOf(Display* d, Window w, Atom name, Atom utf8) {
    Atom type;
    int format;
    unsigned long count, left;
    unsigned char* bytes = nullptr;
    std::string text;
    if (XGetWindowProperty(d, w, name, 0, 4096, False, utf8, &type, &format, &count, &left,
                           &bytes) == Success &&
        bytes) {
        if (type == utf8 && format == 8) text.assign(reinterpret_cast<char*>(bytes), count);
        XFree(bytes);
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: e2e_title WINDOW-ID\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    XSetErrorHandler(windowGone);
    const Window w = std::strtoul(argv[1], nullptr, 0);
    const Atom name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSelectInput(d, w, PropertyChangeMask | StructureNotifyMask);
    std::string shown = nameOf(d, w, name, utf8);
    std::printf("%s\n", shown.c_str());
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == DestroyNotify) {
            XCloseDisplay(d);
            return 0;
        }
        if (e.type != PropertyNotify || e.xproperty.atom != name) continue;
        const std::string now = nameOf(d, w, name, utf8);
        if (now == shown) continue;
        shown = now;
        std::printf("%s\n", shown.c_str());
        std::fflush(stdout);
    }
}
