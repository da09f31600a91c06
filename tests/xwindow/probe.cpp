// The window backend in a real window: opens the screen, draws the test picture and writes
// every key and every button press it receives to a report, one line each, until F12 or
// the close button. F11 and the end also report how many frames were shown so far.
//   xwin_probe report [launch-ns [animate-ms]]
// launch-ns: CLOCK_REALTIME when the script started us. animate-ms: first change the picture
// without pause for that long and report how many frames were shown.
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "picture.h"
#include "platform/backend.h"
#include "platform/backends/sdl/sdl_window.h"
#include "platform/platform.h"

namespace {

FILE* report;
bool closed;

[[gnu::format(printf, 1, 2)]] void line(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vfprintf(report, fmt, args);
    va_end(args);
    std::fputc('\n', report);
    std::fflush(report);
}

uint64_t realNs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t steadyNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

} // namespace

int main(int argc, char** argv) {
    const uint64_t real0 = realNs(), steady0 = steadyNs();
    if (argc < 2) {
        std::fprintf(stderr, "usage: xwin_probe report [launch-ns]\n");
        return 2;
    }
    report = std::fopen(argv[1], "w");
    if (!report) return 2;
    const uint64_t launch = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : real0;

    if (!setVideoMode(18)) {
        line("no display");
        return 3;
    }
    drawTestPicture();
    if (argc > 3) {
        const unsigned ms = static_cast<unsigned>(std::atoi(argv[3]));
        keyWaiting(); // the first frame
        const long before = sdlwindow::presents;
        const uint64_t start = steadyNs();
        for (int i = 0; steadyNs() - start < ms * 1000000ull; i++) {
            setColor(i & 15);
            setPixel(i % 640, 470);
            waitMs(1);
        }
        line("animate %ld frames in %u ms", sdlwindow::presents - before, ms);
    }
    line("mouse %04x", mouseReset());
    mouseShow();
    setCloseHandler([] {
        line("close");
        closed = true;
    });

    bool framed = false;
    uint16_t prev = 0;
    const uint64_t deadline = steady0 + 120ull * 1000000000u;
    while (!closed && steadyNs() < deadline) {
        if (!framed && sdlwindow::presents > 0) {
            framed = true;
            const uint64_t shown = real0 + (sdlwindow::firstPresentNs - steady0);
            line("frame %.1f ms after main, %.1f ms after launch",
                 (sdlwindow::firstPresentNs - steady0) / 1e6, (shown - launch) / 1e6);
        }
        if (keyWaiting()) {
            const KeyEvent k = programBackend().readKey();
            char hex[2 * sizeof k.text + 1] = "";
            for (int i = 0; k.text[i]; i++)
                std::snprintf(hex + 2 * i, 3, "%02x", static_cast<unsigned char>(k.text[i]));
            if (*hex)
                line("key %04x %s", k.code, hex);
            else
                line("key %04x", k.code);
            if (k.code == 0x8500) line("frames %ld", sdlwindow::presents);
            if (k.code == 0x8600) break;
            continue;
        }
        int16_t x, y;
        uint16_t buttons;
        mouseRead(&x, &y, &buttons);
        if (buttons && !prev) line("press %d %d %d", x, y, buttons);
        prev = buttons;
    }
    line("frames %ld", sdlwindow::presents);
    setVideoMode(-1);
    line("end");
    return 0;
}
