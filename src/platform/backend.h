// What a backend (the SDL2 window, the Linux console, or the headless screen of the tests)
// provides to the platform layer, as a table of its functions. A program links either the
// headless backend alone, or the window and the console together, chosen at start.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h" // DesktopText

struct KeyEvent {
    uint16_t code; // scan code in the high byte, character in the low byte
    char text[8];  // the UTF-8 text the key typed, "" for none
    uint8_t mods;  // the KeyModifier bits held with it
};

// A key read by the platform layer (readKey and the console): the next mouse reading must
// not wait, since the key may have changed what the pass after it does.
KeyEvent takeKey();
// The window's close button was pressed (the backend calls this).
void platformCloseRequested();
// The PC key code that typing this character gives on a US keyboard (Enter for '\n');
// a character without a key of its own gets scan code 0 and its code page 437 byte.
uint16_t keyCodeForChar(uint32_t ch);

// How long a mouse reading may wait for something new when nothing is pending.
enum MouseWait {
    mouseNoWait,       // the pass before may have changed what this one does: read at once
    mouseWaitForEvent, // this pass would come out as the one before: sleep until an event
};

// What a backend does for the platform layer.
struct BackendTable {
    bool (*open)();  // the screen; false when there is no display
    void (*close)(); // the display back as it was
    bool (*keyWaiting)();
    KeyEvent (*readKey)(); // waits
    // The pointing device reset: no button pressed since, the pointer hidden (on the console
    // also in the middle of the screen, as the PC driver's reset leaves it). Whether there is
    // one; without one the pointer stays as it was.
    bool (*mouseReset)();
    void (*mouseRead)(int16_t* x, int16_t* y, uint16_t* buttons, MouseWait wait);
    // Told at every mouseShow and mouseHide, whether or not the pointer was already so.
    void (*pointerVisible)(bool visible);
    void (*wait)(unsigned ms);
    // Text written to the console: onScreen while the graphics screen is open, else it belongs
    // on the real standard output.
    void (*textOut)(const char* text, bool onScreen);
    void (*exit)(int status);            // does not return
    void (*endBySignal)(int signal);     // ends by the signal's default action; does not return
    void (*setTitle)(const char* title); // the window's title bar, where there is one
    void (*setClipboard)(const char* text);
    DesktopText (*clipboard)(); // the desktop's clipboard text
    // The console lent to a program for a while (lendConsole), where a backend can; else null.
    // Whether it is lent so.
    bool (*lendConsole)(bool lent);
    // Where the backend would read the mouse from here, for the user ("/dev/input/event2",
    // "gpm"); null where there is no choice to tell.
    std::string (*mouseSource)();
    // Why open last failed, in words for the user ("" or null where it does not tell).
    const char* (*refusal)();
};
extern const BackendTable windowBackend;
extern const BackendTable consoleBackend;

// The backend of this program: the window or the console for the editor, as chosen at start
// (backends/chosen.cpp), the headless screen for tests (backends/headless). A program links
// exactly one of the two.
const BackendTable& programBackend();
