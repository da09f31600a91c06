// The frame path in a real window: runs the screen operations of the table one after another
// and, after each, reads the window's pixels back from the X server and compares them with
// the picture, so that a part the frame failed to send shows as a difference. The commands'
// typed input is put into the window's event queue as key events.
//   xwin_frames         prints one line per operation, "ok" or what differs; status 1 when
//                       any differs, 2 when there is no window to test
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "../screen/operations.h"
#include "platform/backends/sdl/sdl_window.h"
#include "platform/platform.h"
#include "platform/surface.h"

namespace {

Display* display;
Window win;
int scale;

Window findWindow(Window w) {
    char* name = nullptr;
    if (XFetchName(display, w, &name) && name) {
        const bool ours = std::strcmp(name, "VORLA") == 0;
        XFree(name);
        if (ours) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(display, w, &root, &parent, &children, &n)) {
        for (unsigned i = 0; i < n && !found; i++)
            found = findWindow(children[i]);
        if (children) XFree(children);
    }
    return found;
}

// Shows what is pending and waits until the X server has it.
void showFrame() {
    sdlwindow::presentNow();
    XSync(display, False);
}

// The window against the picture, each picture pixel a scale x scale square.
std::string compareWindow() {
    XImage* img = XGetImage(display, win, 0, 0, static_cast<unsigned>(screenWidth * scale),
                            static_cast<unsigned>(screenHeight * scale), AllPlanes, ZPixmap);
    if (!img) return "cannot read the window back";
    long wrong = 0;
    std::string first;
    for (int y = 0; y < screenHeight * scale; y++)
        for (int x = 0; x < screenWidth * scale; x++) {
            const unsigned long got = XGetPixel(img, x, y) & 0xFFFFFF;
            const uint8_t c = surface::pixels[y / scale][x / scale];
            if (got == surface::palette[c & 15]) continue;
            if (wrong++ == 0) {
                char text[128];
                std::snprintf(text, sizeof text,
                              "window pixel (%d, %d) is %06lx, the picture's %06x", x, y, got,
                              surface::palette[c & 15]);
                first = text;
            }
        }
    XDestroyImage(img);
    return wrong ? std::to_string(wrong) + " window pixels differ; " + first : "";
}

void pushKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, const char* text) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    if (!text) return;
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
    SDL_PushEvent(&t);
}

void type(const std::string& text) {
    for (char c : text) {
        if (c == '\n') {
            pushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr);
            continue;
        }
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char typed[2] = {c, '\0'};
        pushKey(SDL_GetScancodeFromKey(lower), lower, lower != c ? KMOD_LSHIFT : KMOD_NONE, typed);
    }
}

} // namespace

int main() {
    if (!setVideoMode(videoGraphics)) {
        std::printf("no display\n");
        return 2;
    }
    display = XOpenDisplay(nullptr);
    for (int i = 0; i < 100 && display && !win; i++) {
        waitMs(20);
        win = findWindow(DefaultRootWindow(display));
    }
    int w = 0, h = 0;
    scale = sdlwindow::windowScale(&w, &h);
    if (!win || w != screenWidth * scale || h != screenHeight * scale) {
        std::printf("no window of a whole scale (%d x %d)\n", w, h);
        if (display) XCloseDisplay(display);
        return 2;
    }
    // Until it is mapped and has shown its first whole frame.
    for (int i = 0; i < 50 && sdlwindow::presents == 0; i++)
        waitMs(20);
    std::printf("window %d x %d, scale %d\n", w, h, scale);
    int failed = 0;
    for (const screenops::Operation& op : screenops::operations()) {
        screenops::start(op);
        showFrame();
        std::string differs = compareWindow();
        if (differs.empty()) {
            type(screenops::typedText(op));
            op.apply();
            screenops::finish();
            showFrame();
            differs = compareWindow();
        } else {
            differs = "before it: " + differs;
        }
        std::printf("%s: %s\n", op.name.c_str(), differs.empty() ? "ok" : differs.c_str());
        failed += !differs.empty();
    }
    screenops::removeFiles();
    setVideoMode(videoRestore);
    XCloseDisplay(display);
    std::printf("%d of %zu operations differ\n", failed, screenops::operations().size());
    return failed ? 1 : 0;
}
