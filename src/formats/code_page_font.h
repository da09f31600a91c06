// Between fonts whose glyphs carry Unicode characters (or any other order) and the 256 bytes
// of a code page, always through the code page's own table.
#pragma once

#include "formats/bitmap_font.h"

#include <array>

// The console's code for "glyph n of the font itself", given to a byte the table leaves
// undefined so that its glyph keeps its place.
constexpr char32_t directGlyphBase = 0xF000;

// The characters that a byte of the code page shows, best first: the picture of a control
// code, the byte's own character; directGlyphBase + byte for a byte without one.
std::vector<char32_t> byteCharacters(uint16_t codepage, uint8_t byte);

// A code page's font with, for each byte, the characters it shows: its own character, then
// the picture of a control code (directGlyphBase + byte where it has none). The code page must
// have a table (codePageKnown).
BitmapFont withCodePageTable(const BitmapFont& font, uint16_t codepage);

// What a byte of a code page got when a font was put on it: a glyph of the font, a blank for
// one of the code page's characters that the font lacks, or a blank where there is nothing to
// draw (NUL, a byte without a character).
enum class ByteFill : uint8_t { given, missing, nothing };

struct PlacedFont {
    BitmapFont font; // 256 glyphs in byte order, codes GlyphCodes::order
    std::array<ByteFill, 256> fill{};
    int missing() const;
};

// The 256 glyphs of the code page, taken from `font` by character (this needs the code page's
// table), by byte value, or the first 256 in order. A byte whose character has no glyph stays
// blank and is missing (a byte with no character but NUL is not).
PlacedFont placeFont(const BitmapFont& font, uint16_t codepage);
BitmapFont placeOnCodePage(const BitmapFont& font, uint16_t codepage, int& missing);
// Which glyph of `font` each byte of the code page takes there, -1 for none.
std::vector<long> codePagePlaces(const BitmapFont& font, uint16_t codepage, int& missing);

// Gives each byte of `into` still blank the glyph that `from` has for it (fonts of one code page
// and one height); the number of bytes filled.
int fillBlanks(PlacedFont& into, const PlacedFont& from);

// The character a missing byte stands for, as a user draws it: the picture of a control code,
// else the byte's own character.
char32_t missingCharacter(uint16_t codepage, uint8_t byte);

// The code page among those of DOS whose every character has a glyph in the font, in the
// order 437, 850, then by number; 0 when there is none or the glyphs carry no characters.
uint16_t fullyCoveredCodePage(const BitmapFont& font);

// The code page among those of DOS in whose order the font's first 256 glyphs stand: each byte
// finds its own glyph when the font is placed on it. 0 when there is none.
uint16_t codePageInOrder(const BitmapFont& font);

// The code page a font becomes when no number is asked for: the one it covers, else 437.
uint16_t defaultCodePage(const BitmapFont& font);
