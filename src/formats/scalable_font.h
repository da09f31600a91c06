// TrueType and OpenType fonts, and collections of them, rendered by FreeType into the cells of a
// console font: monochrome, hinted for it, 8 pixels wide.
#pragma once

#include "formats/bitmap_font.h"

#include <vector>

bool isScalableFont(ByteView data);

struct ScalableRendering {
    int height = 16;   // rows of the cell
    int pixelSize = 0; // FreeType's pixels per em; 0 for the largest that fits the cell
    int baseline = 11; // where the lowest pixels of H go, counting rows from 0 at the top
    std::vector<char32_t> characters;
};

struct RenderedFont {
    // A glyph for each character asked for that the font has, with its character; the
    // box-drawing and block characters always (drawn by rule where the font's do not join).
    BitmapFont font;
    int pixelSize = 0;
    int baseline = 0; // the row of the lowest pixels of H, counting from 0 at the top
    int byRule = 0;   // box-drawing and block characters drawn by rule
    int clipped = 0;  // glyphs with pixels outside the cell, which are lost
    long faces = 0;   // faces in the file; the first is read
};

// At the largest pixel size at which the advance of the printable ASCII characters fits 8 pixels
// and the font's ascent plus descent fits the height (unless `how` names a size), each glyph at
// its advance's middle (moved in where it would stand out of the cell), the baseline at the row
// asked, moved no further than the glyphs' pixels need to stay in the cell (where they cannot all
// stay, the printable ASCII characters'). The height must be 8, 14 or 16.
bool renderScalableFont(ByteView data, const ScalableRendering& how, RenderedFont& out,
                        FontError& error);
