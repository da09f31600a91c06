#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/backend.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "platform/surface.h"

namespace {
void (*closeHandler)() = nullptr;
uint8_t lastMods = 0;
char lastText[sizeof KeyEvent{}.text] = "";

// The main loop polls without pause. A pass whose input and state are those of the pass
// before does what that pass did, which changes nothing once it has run once: with no
// button, and with one held too, as every held button's action (set, clear, invert once per
// pixel entered, select the character) repeats to the same result. So the reading for it may
// wait for the next event. Its state is the pass before's when no key was read since the
// last reading and that reading was the same as the one before it.
bool keyTaken = false;
bool readingChanged = true;
bool firstReading = true; // after a reset: whatever it reads counts as new
int16_t lastX, lastY;
uint16_t lastButtons;
} // namespace

// Every input call is a place where the loop or a dialog waits, so each looks for a noted
// ending signal; the window backend's own waits look as well.
bool keyWaiting() {
    checkEndSignal();
    return programBackend().keyWaiting();
}

KeyEvent takeKey() {
    checkEndSignal();
    keyTaken = true;
    return programBackend().readKey();
}

uint16_t readKey() {
    const KeyEvent k = takeKey();
    lastMods = k.mods;
    std::memcpy(lastText, k.text, sizeof lastText);
    lastText[sizeof lastText - 1] = '\0';
    return k.code;
}

uint8_t keyModifiers() { return lastMods; }
const char* keyText() { return lastText; }

void setWindowTitle(const char* title) { programBackend().setTitle(title); }

void setClipboardText(const std::string& text) { programBackend().setClipboard(text.c_str()); }
DesktopText clipboardText() { return programBackend().clipboard(); }

uint16_t mouseReset() {
    readingChanged = firstReading = true;
    keyTaken = false;
    return programBackend().mouseReset() ? 0xFFFF : 0;
}

void mouseShow() { programBackend().pointerVisible(true); }
void mouseHide() { programBackend().pointerVisible(false); }

void mouseRead(int16_t* x, int16_t* y, uint16_t* buttons) {
    checkEndSignal();
    MouseWait wait = mouseNoWait;
    if (!keyTaken && !readingChanged) wait = mouseWaitForEvent;
    programBackend().mouseRead(x, y, buttons, wait);
    readingChanged = firstReading || *x != lastX || *y != lastY || *buttons != lastButtons;
    firstReading = false;
    lastX = *x;
    lastY = *y;
    lastButtons = *buttons;
    keyTaken = false;
}

void waitMs(unsigned ms) {
    programBackend().wait(ms);
    checkEndSignal();
}

void programExit(int status) {
    programBackend().exit(status);
    std::abort(); // a backend's exit does not return
}

// Beside programExit, not with the signals: a program without a backend (vorla-mode) waits
// for children, which looks for signals, and must link without one.
void endBySignal(int signal) {
    programBackend().endBySignal(signal);
    std::abort();
}

void setCloseHandler(void (*handler)()) { closeHandler = handler; }

void platformCloseRequested() {
    if (closeHandler) closeHandler();
}

uint16_t keyCodeForChar(uint32_t ch) {
    if (ch == ' ') return keyCode(scanSpace, ' ');
    if (ch == 0x1B) return keyCode(scanEsc, 0x1B);
    if (ch == '\n') ch = '\r';
    if (ch > 0 && ch < 0x80) {
        // The key of the US layout that types it, unshifted before shifted.
        for (const bool shifted : {false, true})
            for (uint8_t scan = scan1; scan <= scanSlash; scan++)
                if (usCharacter(scan, shifted) == ch)
                    return keyCode(scan, static_cast<uint8_t>(ch));
        return static_cast<uint16_t>(ch);
    }
    const int c = unicodeToCp437(ch);
    return c < 0 ? 0 : static_cast<uint16_t>(c);
}
