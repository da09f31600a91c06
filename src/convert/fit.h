// Fonts of other heights taken to one of a code page's own: rows added or taken away.
#pragma once

#include "formats/bitmap_font.h"

// The nearest of 8, 14 and 16 to a height of 1 to 32 rows; halfway between two, the larger, so
// that no row is lost that padding could keep.
int fittedHeight(int rows);

// Where most console fonts of a height of 8, 14 or 16 have the baseline: the lowest row of H
// (0x48 in every DOS code page), counting from 0 at the top; row 6 of 8 and row 11 of 14 and 16.
int baselineRow(int height);

// A code page's font (256 glyphs in byte order) of 1 to 32 rows, with the fitted height:
// - taller: rows go from both edges, half from the top and the rest from the bottom;
// - shorter: blank rows go above the glyphs until the baseline (the lowest row of H, 0x48 in
//   every DOS code page) stands at the baselineRow of the height, and the rest below; without an H,
//   half above and half below, the odd one below.
// A font in another order (its glyphs with their characters) names the glyph of H; the glyphs
// keep their characters.
BitmapFont fitFont(const BitmapFont& font, std::size_t letterH = 0x48);
