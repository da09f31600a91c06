// Which backend the editor runs on: the SDL window on a desktop, the console backend on a
// Linux virtual terminal, else none (and "400:Cannot enter graphic mode").
#pragma once

#include <string>

enum BackendKind { backendNone, backendWindow, backendConsole };

// What the choice looks at; "" for a variable that is not set or empty.
struct BackendFacts {
    std::string forced;    // VORLA_BACKEND: "sdl" or "console"
    std::string display;   // DISPLAY
    std::string wayland;   // WAYLAND_DISPLAY
    std::string sdlDriver; // SDL_VIDEODRIVER: a video driver asked of SDL itself
    std::string terminal;  // the virtual terminal on standard input ("/dev/tty3"), or ""
};

struct BackendChoice {
    BackendKind kind;
    std::string reason; // why, in words: "standard input is the virtual terminal /dev/tty3"
};

BackendChoice chooseBackend(const BackendFacts& facts);
// The facts of this process: its environment and its standard input.
BackendFacts processBackendFacts();
// The virtual terminal that this descriptor is, as "/dev/ttyN"; "" for anything else.
std::string virtualTerminalName(int fd);
