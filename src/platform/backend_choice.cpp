#include "platform/backend_choice.h"

#include "platform/backend.h"
#include "platform/platform.h"

#include <cstdlib>
#include <linux/major.h>
#include <linux/vt.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

std::string variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

const char* kindName(BackendKind kind) {
    switch (kind) {
    case backendWindow:
        return "sdl";
    case backendConsole:
        return "console";
    default:
        return "none";
    }
}

} // namespace

BackendChoice chooseBackend(const BackendFacts& f) {
    if (f.forced == "sdl") return {backendWindow, "VORLA_BACKEND=sdl"};
    if (f.forced == "console") return {backendConsole, "VORLA_BACKEND=console"};
    if (!f.forced.empty())
        return {backendNone, "VORLA_BACKEND=" + f.forced + " is neither sdl nor console"};
    if (!f.display.empty()) return {backendWindow, "DISPLAY=" + f.display};
    if (!f.wayland.empty()) return {backendWindow, "WAYLAND_DISPLAY=" + f.wayland};
    if (!f.sdlDriver.empty()) return {backendWindow, "SDL_VIDEODRIVER=" + f.sdlDriver};
    if (!f.terminal.empty())
        return {backendConsole, "standard input is the virtual terminal " + f.terminal};
    return {backendNone,
            "no DISPLAY or WAYLAND_DISPLAY, and standard input is no virtual terminal"};
}

std::string virtualTerminalName(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return "";
    // /dev/tty0 and /dev/console stand for whichever terminal is in front, not one of their own.
    const unsigned n = minor(st.st_rdev);
    if (major(st.st_rdev) != TTY_MAJOR || n < 1 || n > MAX_NR_CONSOLES) return "";
    return "/dev/tty" + std::to_string(n);
}

BackendFacts processBackendFacts() {
    return {variable("VORLA_BACKEND"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"),
            variable("SDL_VIDEODRIVER"), virtualTerminalName(0)};
}

std::string backendChoiceText() {
    const BackendChoice c = chooseBackend(processBackendFacts());
    std::string text = std::string("backend: ") + kindName(c.kind) + " (" + c.reason;
    if (const auto mouse = programBackend().mouseSource; c.kind == backendConsole && mouse)
        text += "; mouse: " + mouse();
    return text + ")";
}
