// The in-memory picture that both backends share: 640 x 480 colour indices.
#pragma once

#include <cstdint>

namespace surface {

extern uint8_t pixels[480][640];
extern bool open;
extern bool changed;  // since the backend last presented the picture
extern long writes;   // pixel writes since resetCounts
extern long distinct; // distinct pixels written since resetCounts
void resetCounts();
void reset(); // black picture, default drawing state, counts cleared

// The standard 16-colour palette as 0xRRGGBB.
extern const uint32_t palette[16];

// Drawing state that the console shares.
void putPixel(int x, int y, uint8_t colour);
// One glyph of a font, opaque (background colour) or transparent (background < 0).
void drawGlyph(int x, int y, const uint8_t* rows, int height, uint8_t colour, int background);
int textRow();
int textCol();

} // namespace surface

// Code page 437 and UTF-8.
uint32_t cp437ToUnicode(uint8_t c);
// The code page 437 byte that shows this character, or -1.
int unicodeToCp437(uint32_t u);
// The next character of text as a code page 437 byte; advances text. Valid UTF-8 is
// decoded; any other byte stands for itself.
uint8_t nextCp437(const char*& text);
