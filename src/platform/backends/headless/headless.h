// The headless backend: an in-memory screen with scripted input, for tests, screenshots
// and benchmarks. A program links vorla_headless instead of vorla_backends (the window and
// the console).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace headless {

// Thrown by an input call when the script has nothing left for it (a blocking read, or a
// poll of the main loop with no key and no mouse state queued).
struct ScriptEnd : std::runtime_error {
    ScriptEnd() : std::runtime_error("headless input script exhausted") {}
};
// Thrown by programExit, so that a test sees the status.
struct Exit : std::runtime_error {
    int status;
    explicit Exit(int s) : std::runtime_error("program exit"), status(s) {}
};
// Thrown by endBySignal.
struct EndedBySignal : std::runtime_error {
    int signal;
    explicit EndedBySignal(int s) : std::runtime_error("ended by a signal"), signal(s) {}
};

// Back to a closed screen, empty queues, no mouse, nothing counted, counting on.
void reset();
// Whether setVideoMode(18) succeeds (it does unless told otherwise).
void setDisplayAvailable(bool available);
// A pointing device answers mouseReset.
void setMousePresent(bool present);

// Input script, consumed in order.
void queueKey(uint16_t code, uint8_t mods = 0); // one 16-bit key code, KeyModifier bits held
// A key pressed while the one before it was being handled (type-ahead, auto-repeat): it is
// already waiting when that key's pass looks for more keys.
void queueTypeAhead(uint16_t code);
void queueText(const std::string& s);            // typed characters, '\n' as Enter
void queueMouse(int x, int y, uint16_t buttons); // the state that the next mouseRead returns
// The process sends itself this signal when the script reaches it.
void queueSignal(int signal);
// The window's close button is pressed when the script reaches this.
void queueClose();
int pendingKeys();
int pendingMouse();

// The screen.
bool isOpen();
uint8_t pixel(int x, int y); // colour index
const uint8_t* pixels();     // 640 x 480 colour indices, row by row
bool mouseVisible();
// The last title the program gave its window ("" before any).
std::string windowTitle();
// The desktop clipboard's text: what the program put there last, or what another program
// put there by setClipboardText ("" after reset).
std::string clipboardText();
void setClipboardText(const std::string& text);
// Another program holds text that the program cannot read (too large, not UTF-8).
void setClipboardUnreadable();
// Calls of mouseReset, mouseShow, mouseHide and mouseRead since reset().
long mouseCallCount();
// How long each mouse reading since reset() was allowed to wait, in order.
std::vector<MouseWait> mouseWaits();
void savePng(const std::string& path);

// Pixel writes since the last resetWriteCount: every pixel that a drawing call touched,
// counted once per call that wrote it.
long writeCount();
void resetWriteCount();
// Distinct pixels written since the last resetWriteCount, and whether this one was.
long distinctWrites();
bool written(int x, int y);
// Counting is on after reset(); benchmarks turn it off to time the drawing alone.
void countWrites(bool on);

// What the console printed while the screen was open, and what went to the real standard
// output before it (both kept as text for tests).
std::string consoleText();
std::string stdoutText();

} // namespace headless
