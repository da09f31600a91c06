// The window backend's translations that need no window: SDL key events to PC key codes,
// and the picture's place in a window of any size. Kept apart so tests can feed them events.
#pragma once

#include <SDL.h>
#include <cstdint>

#include "platform/backend.h"
#include "platform/backends/picture_fit.h"

// The PC key code (set-1 scan code high, character low) that this key gives with these
// modifiers, before the text it types is known; 0 for keys that never reach the PC keyboard
// buffer (Shift, Ctrl, Alt, the locks, keys the PC keyboard lacks).
uint16_t pcKeyCode(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod);
// SDL's modifier state as KeyModifier bits. The right Alt is AltGr on many layouts, where
// it types characters rather than making combinations, so only the left one is Alt.
uint8_t pcModifiers(uint16_t mod);

// Keystrokes in arrival order. A key that should type a character waits briefly for the
// SDL_TEXTINPUT that follows its SDL_KEYDOWN, so the two become one KeyEvent.
namespace sdlkeys {

constexpr uint32_t textWaitMs = 30;

void clear();
// Takes keyboard and text events; anything else is ignored.
void feed(const SDL_Event& e, uint32_t nowMs);
// A key is ready to be read.
bool ready(uint32_t nowMs);
// Milliseconds until the first key stops waiting for its text; -1 when none is waiting.
int settleIn(uint32_t nowMs);
// The first key; call only when ready.
KeyEvent take();

} // namespace sdlkeys

// The largest whole factor whose window fits this desktop area (at least 1).
int initialScale(int desktopW, int desktopH);
// A window position back to picture pixels, clamped to the picture.
void windowToPicture(const PictureFit& fit, int wx, int wy, int16_t* px, int16_t* py);
