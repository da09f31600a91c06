// GNU Unifont's .hex text: a line per glyph, its Unicode character in 4 to 6 hexadecimal digits,
// a colon, and its rows in hexadecimal: 32 digits for 8 x 16, 64 for a glyph 16 wide.
#pragma once

#include "formats/bitmap_font.h"

bool isUnifontHex(ByteView data);

// The 8 x 16 glyphs by their characters; a glyph 16 wide has no room in a code page's font and
// is passed over, counted in `wide`. Empty lines are passed over too.
bool readUnifontHex(ByteView data, BitmapFont& font, std::size_t& wide, FontError& error);
// Every glyph in the file's order: in a font 16 wide when any glyph is (a glyph 8 wide at the
// left of its cell), else 8.
bool readUnifontHexWhole(ByteView data, BitmapFont& font, FontError& error);

// A font of 16 rows, 8 or 16 wide, whose glyphs carry Unicode characters: a line for each
// character of each glyph (not the control characters, nor the console's codes of glyphs
// without one), in the order of the characters, as Unifont's files are. Empty for another cell.
Bytes writeUnifontHex(const BitmapFont& font);
