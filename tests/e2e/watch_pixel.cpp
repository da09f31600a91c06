// Watches one pixel of a window for a while and counts how often its colour changes.
//   e2e_watch WINDOW-ID X Y MILLISECONDS     prints "changes N samples M"
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: e2e_watch WINDOW-ID X Y MILLISECONDS\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const Window w = std::strtoul(argv[1], nullptr, 0);
    const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::atoi(argv[4]));
    long changes = 0, samples = 0;
    unsigned long last = 0;
    while (std::chrono::steady_clock::now() < end) {
        XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img) {
            XCloseDisplay(d);
            return 1;
        }
        const unsigned long v = XGetPixel(img, 0, 0);
        XDestroyImage(img);
        if (samples++ > 0 && v != last) changes++;
        last = v;
    }
    XCloseDisplay(d);
    std::printf("changes %ld samples %ld\n", changes, samples);
    return 0;
}
