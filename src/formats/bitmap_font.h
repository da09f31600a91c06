// Fonts as the other formats carry them, read and written as bytes without any file.
#pragma once

#include "model/bitmap_font.h" // Bytes, BitmapFont, CodePageFonts
#include "model/font_format.h" // glyphWidth, and glyphCount for the 256 of a code page

#include <string>

// Why an input cannot be read: where ("byte 12", "line 40"), what in a few words (the editor's
// message box has room for little more), and what more there is to say.
struct FontError {
    std::string where;
    std::string what;
    std::string detail;
};

inline bool usableHeight(long height) { return height == 8 || height == 14 || height == 16; }

// The glyph cells a reader takes: a code page's own (8 pixels wide, 8, 14 or 16 rows), any
// that can be fitted to one (1 to 32 rows, 5 to 8 pixels wide, kept at the left of the byte,
// the font 8 wide), or any as it is (1 to 32 rows, 1 to 32 pixels wide, the font that wide).
enum class Cells { usable, fittable, any };
constexpr int fitLeastRows = 1, fitMostRows = 32, fitLeastWidth = 5;
constexpr int mostRows = 32, mostWidth = 32;
