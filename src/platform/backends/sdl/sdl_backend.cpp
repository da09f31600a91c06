// Window backend on SDL2: the shared picture in a resizable window, keys and mouse from its
// events. The editor polls without pause; the mouse reading sleeps in SDL_WaitEvent when the
// platform layer says the pass would change nothing, so an idle editor is not woken at all.
// A frame sends only the tiles of the picture changed since the last one.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "platform/backends/sdl/sdl_map.h"
#include "platform/backends/sdl/sdl_window.h"
#include "platform/backends/sdl/x11_text.h"
#include "platform/backends/shared.h"
#include "platform/platform.h"
#include "platform/signals.h"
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
long lastFramePixels;
} // namespace sdlwindow

namespace {

// Where the wait cannot be the X connection's own (another video driver), it does not return
// at a signal, so a wait with no end of its own still wakes this often to look for a noted
// ending signal.
constexpr int signalLookMs = 100;

// How long the clipboard's owner may take to hand over its text, or a part of it.
constexpr int selectionWaitMs = 1000;
// The title a window is created with: SDL would lose its conversion of most others
// (setX11Title).
const char* const firstTitle = "VORLA";

SDL_Window* window;
Display* xDisplay;           // the window's X connection, when it has one
Window xWindow;              // and the window there
Window ownClipboard;         // the window through which SDL holds the editor's copy
std::string title = "VORLA"; // kept for a window opened later
bool exposed; // the window lost its contents (shown, resized) and needs a whole frame
uint32_t lastPresent;
uint32_t frameMs = 17;
uint32_t mapped[16]; // the palette in the window surface's format
const SDL_PixelFormat* mappedFor;
SDL_Surface* shownOn;             // the window surface the last frame went to
std::vector<SDL_Rect> frameRects; // the last frame's rectangles, when it was not whole
bool frameWhole;

int16_t mouseX, mouseY;
uint16_t held;     // buttons down now
uint16_t latched;  // buttons that went down since the last read
bool mouseNews;    // the mouse moved or a button changed since the last read
bool pointerShown; // as the editor last asked, whatever window it was asked of

bool isSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool isDisplayDriver(const char* driver) {
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// SDL converts a title to the locale's characters first, and when one of them does not
// convert (any character but ASCII in the C locale) it leaves the window's names as they were
// and loses the conversion's memory. The name that window managers show is UTF-8 whatever the
// locale, so on X it goes to the window as it is; the older name as near as the locale's
// encodings come.
void setX11Title() {
    const Atom utf8 = XInternAtom(xDisplay, "UTF8_STRING", False);
    const auto* bytes = reinterpret_cast<const unsigned char*>(title.c_str());
    const int length = static_cast<int>(title.size());
    for (const char* name : {"_NET_WM_NAME", "_NET_WM_ICON_NAME"})
        XChangeProperty(xDisplay, xWindow, XInternAtom(xDisplay, name, False), utf8, 8,
                        PropModeReplace, bytes, length);
    Xutf8SetWMProperties(xDisplay, xWindow, title.c_str(), title.c_str(), nullptr, 0, nullptr,
                         nullptr, nullptr);
    XFlush(xDisplay);
}

// Picture pixels to 32-bit window pixels, each repeated S times across.
template <int S> void convertRow(uint32_t* out, const uint8_t* in, int n) {
    for (int x = 0; x < n; x++) {
        const uint32_t v = mapped[in[x] & 15];
        for (int k = 0; k < S; k++)
            out[S * x + k] = v;
    }
}

void convertRowScaled(uint32_t* out, const uint8_t* in, int n, int scale) {
    switch (scale) {
    case 1:
        return convertRow<1>(out, in, n);
    case 2:
        return convertRow<2>(out, in, n);
    case 3:
        return convertRow<3>(out, in, n);
    case 4:
        return convertRow<4>(out, in, n);
    default:
        for (int x = 0; x < n; x++)
            out = std::fill_n(out, scale, mapped[in[x] & 15]);
    }
}

// Picture columns x1 to x2 of rows y1 to y2 into a 32-bit window surface: each row converted
// once, then copied for the window rows that repeat it.
void sendArea(SDL_Surface* ws, const PictureFit& fit, int x1, int y1, int x2, int y2) {
    const int s = fit.scale;
    const std::size_t bytes = static_cast<std::size_t>(x2 - x1 + 1) * s * 4;
    for (int y = y1; y <= y2; y++) {
        auto* line = static_cast<uint8_t*>(ws->pixels) +
                     static_cast<std::ptrdiff_t>(fit.y + y * s) * ws->pitch +
                     static_cast<std::ptrdiff_t>(fit.x + x1 * s) * 4;
        convertRowScaled(reinterpret_cast<uint32_t*>(line), &surface::pixels[y][x1], x2 - x1 + 1,
                         s);
        for (int k = 1; k < s; k++)
            std::memcpy(line + static_cast<std::ptrdiff_t>(k) * ws->pitch, line, bytes);
    }
}

// The whole window: borders and picture, in any pixel size of two bytes or more.
void sendWhole(SDL_Surface* ws, const PictureFit& fit) {
    const int bpp = ws->format->BytesPerPixel;
    const uint32_t black = mapped[0];
    auto* base = static_cast<uint8_t*>(ws->pixels);
    const bool fast = bpp == 4 && fit.x >= 0 && fit.y >= 0;
    for (int wy = 0; wy < ws->h; wy++) {
        uint8_t* line = base + static_cast<std::ptrdiff_t>(wy) * ws->pitch;
        const int py = wy - fit.y;
        const bool inside = py >= 0 && py < screenHeight * fit.scale;
        if (fast) {
            auto* out = reinterpret_cast<uint32_t*>(line);
            if (!inside) {
                std::fill(out, out + ws->w, black);
            } else {
                std::fill(out, out + fit.x, black);
                std::fill(out + fit.x + screenWidth * fit.scale, out + ws->w, black);
            }
            continue;
        }
        const uint8_t* row = inside ? surface::pixels[py / fit.scale] : nullptr;
        for (int wx = 0; wx < ws->w; wx++) {
            const int px = wx - fit.x;
            uint32_t v = black;
            if (row && px >= 0 && px < screenWidth * fit.scale)
                v = mapped[row[px / fit.scale] & 15];
            std::memcpy(line + static_cast<std::ptrdiff_t>(wx) * bpp, &v,
                        static_cast<std::size_t>(bpp));
        }
    }
    if (fast) sendArea(ws, fit, 0, 0, screenWidth - 1, screenHeight - 1);
}

// The changed tiles as window rectangles: runs of changed tiles in a band of eight rows,
// a run that continues unchanged into the bands below taken along. Each is converted.
void sendChanged(SDL_Surface* ws, const PictureFit& fit, std::vector<SDL_Rect>& rects) {
    struct Run {
        int first, last, band; // tile columns, and the band where the run began
    };
    static std::vector<Run> open, now, still;
    open.clear();
    const auto close = [&](const Run& r, int endBand) {
        const int x1 = r.first * surface::tileSize, x2 = r.last * surface::tileSize + 7;
        const int y1 = r.band * surface::tileSize, y2 = endBand * surface::tileSize - 1;
        sendArea(ws, fit, x1, y1, x2, y2);
        const int s = fit.scale;
        rects.push_back({fit.x + x1 * s, fit.y + y1 * s, (x2 - x1 + 1) * s, (y2 - y1 + 1) * s});
    };
    for (int b = 0; b <= surface::tileBands; b++) {
        now.clear();
        if (b < surface::tileBands) {
            // Runs of set bits across the band's two words, found a run at a time.
            const uint64_t* w = surface::changedTiles[b];
            const auto bit = [&](int c) {
                return c < surface::tileColumns && (w[c >> 6] >> (c & 63) & 1);
            };
            for (int t = 0; t < surface::tileColumns;) {
                const uint64_t rest = t < 64 ? w[0] >> t : w[1] >> (t - 64);
                if (!rest) {
                    if (t >= 64) break;
                    t = 64;
                    continue;
                }
                t += std::countr_zero(rest);
                const int first = t;
                while (bit(t))
                    t++;
                now.push_back({first, t - 1, b});
            }
        }
        if (now.empty() && open.empty()) continue;
        still.clear();
        for (const Run& r : open) {
            const auto same = std::find_if(now.begin(), now.end(), [&](const Run& n) {
                return n.first == r.first && n.last == r.last;
            });
            if (same == now.end()) {
                close(r, b);
            } else {
                still.push_back(r);
                now.erase(same);
            }
        }
        still.insert(still.end(), now.begin(), now.end());
        open.swap(still);
    }
}

void present() {
    // A frame that cannot be shown is tried again a frame time later, not at once.
    lastPresent = SDL_GetTicks();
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
        exposed = true;
    }
    const PictureFit fit = fitPicture(ws->w, ws->h);
    // A new window surface holds nothing yet; nor does one of another pixel size that the
    // fast path cannot fill a part at a time.
    const bool whole = exposed || ws != shownOn || bpp != 4 || fit.x < 0 || fit.y < 0;
    if (SDL_MUSTLOCK(ws) && SDL_LockSurface(ws) != 0) return;
    frameRects.clear();
    frameWhole = whole;
    if (whole)
        sendWhole(ws, fit);
    else
        sendChanged(ws, fit, frameRects);
    if (SDL_MUSTLOCK(ws)) SDL_UnlockSurface(ws);
    sdlwindow::lastFramePixels = 0;
    for (const SDL_Rect& r : frameRects)
        sdlwindow::lastFramePixels += static_cast<long>(r.w) * r.h;
    if (whole) sdlwindow::lastFramePixels = static_cast<long>(ws->w) * ws->h;
    sdlwindow::updateLastFrame();
    shownOn = ws;
    surface::forgetChanges();
    exposed = false;
    if (sdlwindow::presents++ == 0)
        sdlwindow::firstPresentNs =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count());
}

bool dirty() { return surface::changed || exposed; }

void showTitle() {
    if (xDisplay)
        setX11Title();
    else
        SDL_SetWindowTitle(window, title.c_str());
}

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

// Waits up to ms (no end when negative) for the next event. On X11 the wait is the X
// connection's own, with the ending signals let in only while it waits, so that a signal ends
// it and an idle window needs no timer at all; elsewhere it is SDL's, and the caller bounds it.
bool waitEvent(SDL_Event* e, int ms) {
    if (!xDisplay) return SDL_WaitEventTimeout(e, ms) != 0;
    sigset_t ending, outside;
    endingSignals(&ending);
    pthread_sigmask(SIG_BLOCK, &ending, &outside);
    // Events already read from the connection wait in Xlib's queue, not on the socket.
    if (!endSignalNoted() && XPending(xDisplay) == 0) {
        pollfd fd{ConnectionNumber(xDisplay), POLLIN, 0};
        const timespec t{ms / 1000, (ms % 1000) * 1000000L};
        ppoll(&fd, 1, ms < 0 ? nullptr : &t, &outside);
    }
    pthread_sigmask(SIG_SETMASK, &outside, nullptr);
    return SDL_PollEvent(e) != 0;
}

// Handles events and presents frames for up to timeoutMs (forever when negative), ending
// early when what the caller waits for has come. What is already queued is taken first.
void pump(int timeoutMs, Until until) {
    const uint32_t start = SDL_GetTicks();
    bool input = false;
    SDL_Event e;
    while (window && SDL_PollEvent(&e))
        input |= handle(e);
    for (;;) {
        checkEndSignal();
        if (!window) return; // the close handler gave the display back
        const uint32_t now = SDL_GetTicks();
        presentIfDue(now);
        if (until == untilKey && sdlkeys::ready(now)) return;
        if (until == untilInput && (input || sdlkeys::ready(now))) return;
        int left = timeoutMs < 0 ? INT_MAX : timeoutMs - static_cast<int>(now - start);
        if (left <= 0) return;
        // The wait ends early for a frame that is due or for a key's text.
        if (dirty())
            left = std::min(left, static_cast<int>(frameMs) - static_cast<int>(now - lastPresent));
        const int settle = sdlkeys::settleIn(now);
        if (settle >= 0) left = std::min(left, settle);
        if (!xDisplay) left = std::min(left, signalLookMs);
        // Without a bound the wait has no timer at all: the process sleeps until an event.
        // What else came with the first event is already queued, so it is taken without
        // asking the X server again.
        if (waitEvent(&e, left == INT_MAX ? -1 : std::max(left, 1))) {
            input |= handle(e);
            while (window && SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0)
                input |= handle(e);
        }
    }
}

} // namespace

bool sdlwindow::presentNow() {
    if (!window || !dirty()) return false;
    present();
    return true;
}

void sdlwindow::updateLastFrame() {
    if (!window) return;
    if (frameWhole)
        SDL_UpdateWindowSurface(window);
    else if (!frameRects.empty())
        SDL_UpdateWindowSurfaceRects(window, frameRects.data(),
                                     static_cast<int>(frameRects.size()));
}

int sdlwindow::windowScale(int* w, int* h) {
    if (!window) return 0;
    SDL_GetWindowSize(window, w, h);
    return fitPicture(*w, *h).scale;
}

namespace {

// Only the displays the environment names: a display named but not reachable would make SDL
// go on to the others (Wayland's warning about XDG_RUNTIME_DIR where there is none, then its
// offscreen driver, where the editor would run with no window anyone sees).
bool initDisplayDriver() {
    const bool forced = isSet("SDL_VIDEODRIVER");
    if (!forced) {
        const bool x = isSet("DISPLAY"), wayland = isSet("WAYLAND_DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, x && wayland ? "x11,wayland" : x ? "x11" : "wayland");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    if (forced || isDisplayDriver(SDL_GetCurrentVideoDriver())) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
}

// A display server may refuse a client for a moment (one starting, or one that a desktop
// ends when its last client leaves and starts again for the next): asked again a little
// later, it answers. One that does not within two seconds is not there.
bool openDisplay() {
    constexpr int tries = 9;
    constexpr unsigned pauseMs = 250;
    for (int k = 1;; k++) {
        if (initDisplayDriver()) return true;
        if (k == tries) return false;
        SDL_Delay(pauseMs);
        checkEndSignal();
    }
}

} // namespace

namespace sdlbackend {

void backendExit(int status);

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
    // SDL 2.26 takes what Xlib's plain key lookup gives for Latin-1 and converts it to UTF-8
    // (for every key release, and for key presses without an input method), reading past its
    // own buffer when the lookup gave UTF-8, as it does in a UTF-8 locale. Xlib's lookup gives
    // Latin-1 in any locale when told so; the text typed comes through the input method.
    setenv("_XKB_CHARSET", "ISO8859-1", 1);
    if (!SDL_WasInit(SDL_INIT_VIDEO) && !openDisplay()) return false;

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
    window = SDL_CreateWindow(firstTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              screenWidth * scale, screenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window) return false;
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    const bool x11 = SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11;
    xDisplay = x11 ? wm.info.x11.display : nullptr;
    xWindow = x11 ? wm.info.x11.window : None;
    showTitle();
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
    if (xDisplay) x11text::forget(xDisplay);
    SDL_DestroyWindow(window);
    window = nullptr;
    xDisplay = nullptr;
    xWindow = ownClipboard = None;
    SDL_PumpEvents();
    sdlkeys::clear();
    held = latched = 0;
    mouseNews = false;
}

bool backendKeyWaiting() {
    if (!window) return false;
    pump(0, untilInput);
    return sdlkeys::ready(SDL_GetTicks());
}

KeyEvent backendReadKey() {
    if (!window) return standardInputKey(backendExit);
    while (window && !sdlkeys::ready(SDL_GetTicks()))
        pump(-1, untilKey);
    if (!window) return backendReadKey(); // closed while waiting
    return sdlkeys::take();
}

void backendPointerVisible(bool visible) {
    if (visible == pointerShown) return;
    pointerShown = visible;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

bool backendMouseReset() {
    latched = 0;
    if (!window) return false;
    pointerShown = false;
    SDL_ShowCursor(SDL_DISABLE);
    return true;
}

void backendMouseRead(int16_t* x, int16_t* y, uint16_t* buttons, MouseWait wait) {
    // What the key test brought is answered at once, not after a wait.
    if (window && !mouseNews) pump(wait == mouseNoWait ? 0 : -1, untilInput);
    mouseNews = false;
    *x = mouseX;
    *y = mouseY;
    *buttons = held | latched;
    latched = 0;
}

void backendWait(unsigned ms) {
    if (window)
        pump(static_cast<int>(std::min(ms, static_cast<unsigned>(INT_MAX))), untilTime);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Asked after every pass of the editor's loop; the window manager hears only of changes.
void backendSetTitle(const char* text) {
    if (title == text) return;
    title = text;
    if (window) showTitle();
}

// The clipboard is the display's, so there is none before the window opens.
void backendSetClipboard(const char* text) {
    if (!window) return;
    SDL_SetClipboardText(text);
    // SDL answers for it through a window of its own, which it does not name.
    if (xDisplay)
        ownClipboard = XGetSelectionOwner(xDisplay, XInternAtom(xDisplay, "CLIPBOARD", False));
}

DesktopText backendClipboard() {
    if (!window) return {};
    // Another program's text comes with its length; what SDL itself holds (the editor's own
    // copy) and the old cut buffer it falls back on are SDL's to read.
    if (xDisplay) {
        const Window owner =
            XGetSelectionOwner(xDisplay, XInternAtom(xDisplay, "CLIPBOARD", False));
        if (owner != None && owner != ownClipboard) {
            try {
                return x11text::clipboard(xDisplay, desktopTextLimit, selectionWaitMs);
            } catch (const std::bad_alloc&) {
                return {false, ""}; // no room for it: text is there, but not known
            }
        }
    }
    char* text = SDL_GetClipboardText();
    DesktopText d{true, text ? text : ""};
    SDL_free(text);
    // SDL gives "" for text it could not convert as well as for none.
    if (d.text.empty() && SDL_HasClipboardText()) d.readable = false;
    return d;
}

void backendEndBySignal(int signal) { endByDefaultAction(signal); }

void backendExit(int status) { closeAndExit(backendClose, status); }

} // namespace sdlbackend

const BackendTable windowBackend = {
    sdlbackend::backendOpen,
    sdlbackend::backendClose,
    sdlbackend::backendKeyWaiting,
    sdlbackend::backendReadKey,
    sdlbackend::backendMouseReset,
    sdlbackend::backendMouseRead,
    sdlbackend::backendPointerVisible,
    sdlbackend::backendWait,
    standardOutputText,
    sdlbackend::backendExit,
    sdlbackend::backendEndBySignal,
    sdlbackend::backendSetTitle,
    sdlbackend::backendSetClipboard,
    sdlbackend::backendClipboard,
    nullptr,
    nullptr,
    nullptr,
};
