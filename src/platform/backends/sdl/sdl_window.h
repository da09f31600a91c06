// What the window backend tells about itself, for measurements.
#pragma once

#include <cstdint>

namespace sdlwindow {
extern long presents;           // frames shown so far
extern uint64_t firstPresentNs; // steady_clock time of the first frame
extern long lastFramePixels;    // window pixels the last frame sent
// Shows what changed now, without waiting for the frame time; false when nothing had.
bool presentNow();
// Hands the last frame's rectangles to SDL's window update again, converting nothing: the
// part of a frame that is SDL's and the display's.
void updateLastFrame();
// The window's size, and the whole factor the picture is shown at in it (0 without a window).
int windowScale(int* w, int* h);
} // namespace sdlwindow
