// The box-drawing and block characters (U+2500 to U+259F) drawn to the edges of an 8-pixel
// cell, so that the lines of neighbouring cells join: a console draws its frames with them.
#pragma once

#include "formats/bitmap_font.h"

#include <functional>

constexpr char32_t firstBoxCharacter = 0x2500, lastBoxCharacter = 0x259F;
inline bool isBoxCharacter(char32_t ch) {
    return ch >= firstBoxCharacter && ch <= lastBoxCharacter;
}

// Rows (or columns) from `first` to `last` that one stroke of a line covers.
struct Band {
    int first = 0, last = 0;
    bool operator==(const Band&) const = default;
};

// Where the lines run in a cell of `height` rows: the horizontal ones by rows, the vertical ones
// by columns, for the light and heavy lines and the two strokes of a double line.
struct BoxLines {
    int height = 0;
    Band lightRow, heavyRow, doubleRows[2], lightCol, heavyCol, doubleCols[2];
};

// Lines near the middle of the cell, for a font that draws none of its own.
BoxLines middleBoxLines(int height);

// The lines as a font draws them in its ─ ━ ═ │ ┃ ║, given as `glyphOf` returns them (`height`
// bytes placed in the cell, or null where the font has none); the middle lines for any it lacks
// or draws as no clean line.
BoxLines measuredBoxLines(int height, const std::function<const uint8_t*(char32_t)>& glyphOf);

// The character drawn by rule into `glyph` (`lines.height` bytes).
void drawBoxCharacter(char32_t ch, const BoxLines& lines, uint8_t* glyph);

// Whether two glyphs of `height` rows have the same pixels on the four edges of the cell: a
// glyph that the font draws is kept when its edges are those of the rule, as then it joins.
bool sameEdges(const uint8_t* a, const uint8_t* b, int height);
