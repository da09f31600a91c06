// Bitmap fonts read through FreeType: X11's compiled fonts (PCF) and OpenType fonts of bitmaps
// alone (.otb). Each holds one or more strikes, a font of one size, read as the bitmaps it holds.
#pragma once

#include "formats/bitmap_font.h"

#include <vector>

bool isBitmapStrikes(ByteView data);

struct Strike {
    int width = 0;  // the widest advance of its glyphs
    int height = 0; // its ascent and descent
};

// Every strike of the font, in the file's order.
bool strikesOf(ByteView data, std::vector<Strike>& strikes, FontError& error);

// Strike `k` as a font: each glyph placed in the cell by its bitmap's place from the origin on
// the baseline, pixels outside it lost. The cell must be 8 wide and 8, 14 or 16 high, or with
// Cells::fittable any that can be fitted. Glyphs carry their Unicode characters where the font
// maps Unicode (for PCF: registry ISO10646 or ISO8859-1) or codes beyond a byte, else their byte
// values, and only glyphs that a code reaches are read.
bool readStrike(ByteView data, std::size_t k, Cells cells, BitmapFont& font, FontError& error);
