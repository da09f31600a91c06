// The Linux console's font files, PSF version 1 and version 2.
#pragma once

#include "formats/bitmap_font.h"

bool isPsf(const Bytes& data);

// Any glyph count and Unicode table; a height of 8, 14 or 16 and a width of 8 only, or with
// Cells::fittable any cell that can be fitted (a narrower glyph's unused bits cleared). Glyphs
// carry their Unicode characters when the file has a table (multi-character sequences, which
// no single code-page byte can show, are left out), else their order.
bool readPsf(const Bytes& data, BitmapFont& font, FontError& error, Cells cells = Cells::usable);

// A code page's font (256 glyphs). With Unicode codes the file gets a table.
Bytes writePsf2(const BitmapFont& font);
// Version 1 holds 16-bit characters only; any beyond are left out of its table.
Bytes writePsf1(const BitmapFont& font);
