// What a backend (the SDL2 window, the Linux console, or the headless screen of the tests)
// provides to the platform layer. A program links either the headless backend alone, or the
// window and the console together, reached through their tables below and chosen at start.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h" // DesktopText

struct KeyEvent {
    uint16_t code; // scan code in the high byte, character in the low byte
    char text[8];  // the UTF-8 text the key typed, "" for none
    uint8_t mods;  // the KeyModifier bits held with it
};

bool backendOpen();  // the screen; false when there is no display
void backendClose(); // the display back as it was
bool backendKeyWaiting();
KeyEvent backendReadKey(); // waits
bool backendMousePresent();
// How long a mouse reading may wait for something new when nothing is pending.
enum MouseWait {
    mouseNoWait,       // the pass before may have changed what this one does: read at once
    mouseWaitForEvent, // this pass would come out as the one before: sleep until an event
};
void backendMouseRead(int16_t* x, int16_t* y, uint16_t* buttons, MouseWait wait);
void backendPointerVisible(bool visible);
void backendWait(unsigned ms);
// Text written to the console: onScreen while the graphics screen is open, else it belongs
// on the real standard output.
void backendTextOut(const char* text, bool onScreen);
[[noreturn]] void backendExit(int status);
// Ends the program by the signal's default action.
[[noreturn]] void backendEndBySignal(int signal);

// The window's title bar, where there is one.
void backendSetTitle(const char* title);
// The desktop's clipboard text.
void backendSetClipboard(const char* text);
DesktopText backendClipboard();

// A key read by the platform layer (readKey and the console): the next mouse reading must
// not wait, since the key may have changed what the pass after it does.
KeyEvent takeKey();
// The window's close button was pressed (the backend calls this).
void platformCloseRequested();
// The PC key code that typing this character gives on a US keyboard (Enter for '\n');
// a character without a key of its own gets scan code 0 and its code page 437 byte.
uint16_t keyCodeForChar(uint32_t ch);

// One backend's functions, for a program that holds more than one.
struct BackendTable {
    bool (*open)();
    void (*close)();
    bool (*keyWaiting)();
    KeyEvent (*readKey)();
    bool (*mousePresent)();
    void (*mouseRead)(int16_t* x, int16_t* y, uint16_t* buttons, MouseWait wait);
    void (*pointerVisible)(bool visible);
    void (*wait)(unsigned ms);
    void (*textOut)(const char* text, bool onScreen);
    void (*exit)(int status);        // does not return
    void (*endBySignal)(int signal); // does not return
    void (*setTitle)(const char* title);
    void (*setClipboard)(const char* text);
    DesktopText (*clipboard)();
};
extern const BackendTable windowBackend;
extern const BackendTable consoleBackend;

// A backend that can give the console to a program for a while (lendConsole) sets this.
extern void (*backendLendConsole)(bool lent);

// Calls of the four mouse operations so far (tests check that a run without a mouse makes
// none after the first reset).
extern long mouseCalls;
