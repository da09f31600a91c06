// The Linux console's font files, PSF version 1 and version 2.
#pragma once

#include "formats/bitmap_font.h"

bool isPsf(ByteView data);

// Where the parts of a PSF file lie, as readPsf found them: what a write-back in place needs.
struct PsfLayout {
    int version = 0;           // 1 or 2
    std::size_t glyphsAt = 0;  // where glyph 0 begins
    std::size_t sequences = 0; // character sequences in its table, which no glyph shows
};

// Any glyph count and Unicode table; a height of 8, 14 or 16 and a width of 8 only, with
// Cells::fittable any cell that can be fitted, with Cells::any any cell of up to 32 x 32 (the
// unused bits right of a glyph's last pixel cleared). Glyphs
// carry their Unicode characters when the file has a table (multi-character sequences, which
// no single code-page byte can show, are left out), else their order. `layout`, where given,
// is where the file's parts lie.
bool readPsf(ByteView data, BitmapFont& font, FontError& error, Cells cells = Cells::usable,
             PsfLayout* layout = nullptr);

// A code page's font (256 glyphs), of its own cell. With Unicode codes the file gets a table.
Bytes writePsf2(const BitmapFont& font);
// Version 1 holds 16-bit characters only (any beyond are left out of its table), and glyphs 8
// wide only: empty for another width.
Bytes writePsf1(const BitmapFont& font);

// The file as it was read, with `glyphs` (as many bytes as its own) in place of its glyphs'
// bytes: every other byte as it was.
Bytes psfWithGlyphs(ByteView original, const PsfLayout& layout, const Bytes& glyphs);
