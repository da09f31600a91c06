// Window backend on SDL2: the shared picture in a resizable window, keys and mouse from its
// events. The editor polls without pause, so every input call may sleep briefly in
// SDL_WaitEventTimeout; an idle editor then costs next to nothing.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/backend_sdl.h"
#include "platform/backend_sdl_map.h"
#include "platform/platform.h"
#include "platform/surface.h"

#if defined(__SANITIZE_ADDRESS__)
#define VORLA_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLA_LEAK_CHECK 1
#endif
#endif
#ifdef VORLA_LEAK_CHECK
// SDL's D-Bus connection is never freed by the library; it is not a leak of this program.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace sdlwindow {
long presents;
uint64_t firstPresentNs;
} // namespace sdlwindow

namespace {

// How long a poll with nothing pending may wait for the next event. Input ends the wait at
// once, so this only sets how often an idle editor wakes up.
constexpr int pollWaitMs = 20;
// The X connection's wait does not return at a signal, so a wait with no end of its own
// still wakes this often to look for a noted ending signal.
constexpr int signalLookMs = 100;

SDL_Window* window;
std::string title = "VORLA"; // kept for a window opened later
bool exposed;                // the window lost its contents (shown, resized) and needs a frame
uint32_t lastPresent;
uint32_t frameMs = 17;
uint32_t mapped[16]; // the palette in the window surface's format
const SDL_PixelFormat* mappedFor;

int16_t mouseX, mouseY;
uint16_t held;    // buttons down now
uint16_t latched; // buttons that went down since the last read
bool mouseNews;   // the mouse moved or a button changed since the last read

bool isSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

void present() {
    SDL_Surface* ws = SDL_GetWindowSurface(window);
    if (!ws) return;
    const int bpp = ws->format->BytesPerPixel;
    if (bpp < 2) return; // no one runs a desktop with a palette display any more
    if (mappedFor != ws->format) {
        for (int i = 0; i < 16; i++) {
            const uint32_t rgb = surface::palette[i];
            mapped[i] = SDL_MapRGB(ws->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
        }
        mappedFor = ws->format;
    }
    const PictureFit fit = fitPicture(ws->w, ws->h);
    if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return;
    const uint32_t black = mapped[0];
    auto* base = static_cast<uint8_t*>(ws->pixels);
    for (int wy = 0; wy < ws->h; wy++) {
        uint8_t* line = base + static_cast<std::ptrdiff_t>(wy) * ws->pitch;
        const int py = wy - fit.y;
        const bool inside = py >= 0 && py < screenHeight * fit.scale;
        if (inside && py % fit.scale != 0) {
            // The same picture row again: copy the window row above.
            std::memcpy(line, line - ws->pitch, static_cast<std::size_t>(ws->w) * bpp);
            continue;
        }
        const uint8_t* row = inside ? surface::pixels[py / fit.scale] : nullptr;
        if (bpp == 4 && row && fit.x >= 0) {
            // The usual case, a whole 32-bit row: borders, then each pixel scale times.
            auto* out = reinterpret_cast<uint32_t*>(line);
            std::fill(out, out + fit.x, black);
            uint32_t* p = out + fit.x;
            for (int x = 0; x < screenWidth; x++)
                p = std::fill_n(p, fit.scale, mapped[row[x] & 15]);
            std::fill(p, out + ws->w, black);
            continue;
        }
        for (int wx = 0; wx < ws->w; wx++) {
            const int px = wx - fit.x;
            uint32_t v = black;
            if (row && px >= 0 && px < screenWidth * fit.scale)
                v = mapped[row[px / fit.scale] & 15];
            std::memcpy(line + static_cast<std::ptrdiff_t>(wx) * bpp, &v,
                        static_cast<std::size_t>(bpp));
        }
    }
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    SDL_UpdateWindowSurface(window);
    surface::changed = false;
    exposed = false;
    lastPresent = SDL_GetTicks();
    if (sdlwindow::presents++ == 0)
        sdlwindow::firstPresentNs =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
}

bool dirty() { return surface::changed || exposed; }

// At most one frame per display refresh, and only when there is something new to show.
void presentIfDue(uint32_t now) {
    if (window && dirty() && now - lastPresent >= frameMs) present();
}

void mouseAt(int wx, int wy) {
    int w, h;
    SDL_GetWindowSize(window, &w, &h);
    windowToPicture(fitPicture(w, h), wx, wy, &mouseX, &mouseY);
}

uint16_t buttonBit(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 1;
    case SDL_BUTTON_RIGHT:
        return 2;
    case SDL_BUTTON_MIDDLE:
        return 4;
    default:
        return 0;
    }
}

// One event; true when it was input the polls report (a key or the mouse).
bool handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        platformCloseRequested();
        return true;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
            exposed = true;
            break;
        default:
            break;
        }
        return false;
    case SDL_MOUSEMOTION:
        mouseAt(e.motion.x, e.motion.y);
        mouseNews = true;
        return true;
    case SDL_MOUSEBUTTONDOWN:
        mouseAt(e.button.x, e.button.y);
        held |= buttonBit(e.button.button);
        latched |= buttonBit(e.button.button);
        mouseNews = true;
        return true;
    case SDL_MOUSEBUTTONUP:
        mouseAt(e.button.x, e.button.y);
        held &= static_cast<uint16_t>(~buttonBit(e.button.button));
        mouseNews = true;
        return true;
    case SDL_KEYDOWN:
    case SDL_TEXTINPUT:
        sdlkeys::feed(e, SDL_GetTicks());
        return true;
    default:
        return false;
    }
}

enum Until { untilInput, untilKey, untilTime };

// Handles events and presents frames for up to timeoutMs (forever when negative), ending
// early when what the caller waits for has come.
void pump(int timeoutMs, Until until) {
    const uint32_t start = SDL_GetTicks();
    bool input = false;
    for (;;) {
        checkEndSignal();
        const uint32_t now = SDL_GetTicks();
        presentIfDue(now);
        if (until == untilKey && sdlkeys::ready(now)) return;
        if (until == untilInput && (input || sdlkeys::ready(now))) return;
        int left = timeoutMs < 0 ? INT_MAX : timeoutMs - static_cast<int>(now - start);
        if (left <= 0) return;
        bool limited = false; // the wait ends early for a frame or for a key's text
        if (dirty()) {
            const int due = static_cast<int>(frameMs) - static_cast<int>(now - lastPresent);
            if (due < left) left = due, limited = true;
        }
        const int settle = sdlkeys::settleIn(now);
        if (settle >= 0 && settle < left) left = settle, limited = true;
        if (signalLookMs < left) left = signalLookMs, limited = true;
        // The wait asks the X server for news itself; what else came with the first event
        // is already queued, so it is taken without asking again.
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, std::max(left, 1))) {
            input |= handle(e);
            while (window && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
                input |= handle(e);
            if (!window) return; // the close handler gave the display back
        } else if (!limited && timeoutMs >= 0) {
            return; // the whole time passed with nothing
        }
    }
}

} // namespace

bool backendOpen() {
    if (window) return true;
    // Without a display SDL would go on to the text console's own video drivers, which a
    // windowed editor must not take over.
    if (!isSet("SDL_VIDEODRIVER") && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");       // Ctrl+C in the terminal still ends us
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1"); // the click that focuses counts
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1"); // an editor has no reason to stop it
    // The window surface as the X server's own shared memory image: probing for a GL
    // framebuffer would load a GL driver (threads, tens of ms) for a 640 x 480 picture.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;

    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0) {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            area.w = mode.w;
            area.h = mode.h;
        } else {
            area.w = screenWidth;
            area.h = screenHeight;
        }
    }
    const int scale = initialScale(area.w, area.h);
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              screenWidth * scale, screenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window) return false;
    SDL_SetWindowMinimumSize(window, screenWidth, screenHeight);
    SDL_DisplayMode mode;
    frameMs = 17;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &mode) == 0 &&
        mode.refresh_rate > 0)
        frameMs = static_cast<uint32_t>((1000 + mode.refresh_rate - 1) / mode.refresh_rate);
    SDL_StartTextInput();
    mappedFor = nullptr;
    sdlkeys::clear();
    held = latched = 0;
    mouseNews = false;
    int gx, gy, wx, wy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    mouseAt(gx - wx, gy - wy);
    exposed = true;
    lastPresent = SDL_GetTicks() - frameMs;
    return true;
}

// Destroying the window gives the desktop back. SDL video itself stays up until the process
// ends: quitting it unloads the X libraries, whose leftovers then read as leaks of ours.
void backendClose() {
    if (!window) return;
    SDL_DestroyWindow(window);
    window = nullptr;
    SDL_PumpEvents();
    sdlkeys::clear();
    held = latched = 0;
    mouseNews = false;
}

bool backendKeyWaiting() {
    if (!window) return false;
    pump(pollWaitMs, untilInput);
    return sdlkeys::ready(SDL_GetTicks());
}

KeyEvent backendReadKey() {
    if (!window) {
        // No window: the real standard input, one character per key.
        int c;
        while ((c = std::getchar()) == EOF && std::ferror(stdin) && errno == EINTR) {
            std::clearerr(stdin);
            checkEndSignal();
        }
        if (c == EOF) backendExit(0);
        KeyEvent k{};
        k.code = keyCodeForChar(static_cast<unsigned char>(c));
        if (c >= 0x20) k.text[0] = static_cast<char>(c);
        return k;
    }
    while (window && !sdlkeys::ready(SDL_GetTicks()))
        pump(-1, untilKey);
    if (!window) return backendReadKey(); // closed while waiting
    return sdlkeys::take();
}

bool backendMousePresent() {
    latched = 0;
    return window != nullptr;
}

void backendMouseRead(int16_t* x, int16_t* y, uint16_t* buttons) {
    // What the key test's wait brought is answered at once, not after another wait.
    if (window && !mouseNews) pump(pollWaitMs, untilInput);
    mouseNews = false;
    *x = mouseX;
    *y = mouseY;
    *buttons = held | latched;
    latched = 0;
}

void backendPointerVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void backendWait(unsigned ms) {
    if (window)
        pump(static_cast<int>(std::min(ms, static_cast<unsigned>(INT_MAX))), untilTime);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void backendTextOut(const char* text, bool onScreen) {
    if (onScreen) return; // the console has drawn it
    std::fwrite(text, 1, std::strlen(text), stdout);
    std::fflush(stdout);
}

// Asked after every pass of the editor's loop; the window manager hears only of changes.
void backendSetTitle(const char* text) {
    if (title == text) return;
    title = text;
    if (window) SDL_SetWindowTitle(window, text);
}

void backendEndBySignal(int signal) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal); // only if the default action did not end the program
}

void backendExit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    backendClose();
    std::exit(status);
}
