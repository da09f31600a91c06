// The in-memory picture that both backends share: 640 x 480 colour indices.
#pragma once

#include <cstdint>

namespace surface {

extern uint8_t pixels[480][640];
extern bool open;

// What changed since the backend last showed the picture, in tiles of 8 x 8 pixels: the
// tile of rows 8b to 8b + 7 and columns 8t to 8t + 7 is bit t % 64 of changedTiles[b][t / 64].
constexpr int tileSize = 8;
constexpr int tileBands = 60, tileColumns = 80;
extern uint64_t changedTiles[60][2];
extern bool changed; // any tile
void forgetChanges();
inline bool changedAt(int x, int y) { return changedTiles[y >> 3][x >> 9] >> (x >> 3 & 63) & 1; }

// Told of every write, for the tests' counts: the pixels x1 to x2 of row y whose bit
// 0x80 >> (x & 7) is set in pattern, already clipped to the screen. The editor installs none.
using WriteHook = void (*)(int y, int x1, int x2, uint8_t pattern);
extern WriteHook onWrite;

void reset(); // black picture, default drawing state, nothing changed; the hook stays

// The standard 16-colour palette as 0xRRGGBB.
extern const uint32_t palette[16];

// Drawing that the console shares.
void putPixel(int x, int y, uint8_t colour);
// One 8-pixel-wide glyph: set bits in colour, clear bits in background, or left as they are
// when background is negative.
void drawGlyph(int x, int y, const uint8_t* rows, int height, uint8_t colour, int background);
// n such glyphs side by side from x, each stride bytes after the one before.
void drawGlyphs(int x, int y, const uint8_t* rows, int height, int n, int stride, uint8_t colour,
                int background);
// The picture moves up by this many rows; the rows that come in at the bottom are black.
void scrollUp(int rows);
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
