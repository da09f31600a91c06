// What the window backend tells about itself, for measurements.
#pragma once

#include <cstdint>

namespace sdlwindow {
extern long presents;           // frames shown so far
extern uint64_t firstPresentNs; // steady_clock time of the first frame
} // namespace sdlwindow
