// Fonts as the other formats carry them, read and written as bytes without any file.
#pragma once

#include "model/font_format.h" // glyphWidth, and glyphCount for the 256 of a code page

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
// Bytes to read, wherever they are held.
using ByteView = std::span<const uint8_t>;

// What the codes of a font's glyphs are.
enum class GlyphCodes {
    order,   // none: a glyph's place is its number in the file
    unicode, // the Unicode characters each glyph shows
    bytes,   // the byte value of a code page that each glyph stands for
};

// One font of one height: glyphs 8 pixels wide, `height` rows of one byte each, the leftmost
// pixel in the top bit. A code page's font has 256 glyphs in the order of its bytes.
struct BitmapFont {
    int height = 0;
    Bytes glyphs; // numGlyphs() x height bytes
    GlyphCodes codes = GlyphCodes::order;
    std::vector<std::vector<char32_t>> code; // for each glyph; empty when codes is order

    std::size_t numGlyphs() const { return height > 0 ? glyphs.size() / std::size_t(height) : 0; }
};

// The fonts of one code page, at most one per height.
struct CodePageFonts {
    uint16_t codepage = 0;
    std::vector<BitmapFont> fonts;
};

// Why an input cannot be read: where ("byte 12", "line 40"), what in a few words (the editor's
// message box has room for little more), and what more there is to say.
struct FontError {
    std::string where;
    std::string what;
    std::string detail;
};

inline bool usableHeight(long height) { return height == 8 || height == 14 || height == 16; }

// The glyph cells a reader takes: a code page's own (8 pixels wide, 8, 14 or 16 rows), or any
// that can be fitted to one (1 to 32 rows, 5 to 8 pixels wide, kept at the left of the byte).
enum class Cells { usable, fittable };
constexpr int fitLeastRows = 1, fitMostRows = 32, fitLeastWidth = 5;
