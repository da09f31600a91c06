// The system's own code page 437 fonts: 8 x 8 for drawn text, 8 x 16 for console text.
// One byte per pixel row, top row first; bit 7 is the leftmost pixel.
#pragma once

#include <cstdint>

extern const uint8_t font8x8[256][8];
extern const uint8_t font8x16[256][16];
