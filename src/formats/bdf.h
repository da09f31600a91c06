// Glyph Bitmap Distribution Format (BDF) text files: character-cell fonts.
#pragma once

#include "formats/bitmap_font.h"

#include <functional>

bool isBdf(ByteView data);

// The text a BDF font is read from, a piece at a time: sets the next piece, or is false at the
// end. The reader keeps no more than a line of it.
using TextPieces = std::function<bool(const uint8_t*& begin, const uint8_t*& end)>;
// Far longer than any line a BDF writer makes (a row of the widest glyph has 64 digits; X's own
// reader takes at most 1024 bytes): a longer line is refused as soon as it passes this.
constexpr std::size_t maxBdfLine = 1024;

// The font's cell (FONTBOUNDINGBOX) must be 8 wide and 8, 14 or 16 high (with Cells::fittable
// any that can be fitted, with Cells::any any of up to 32 x 32, the font's own); each glyph is
// placed in it by its own box. Encodings are Unicode
// characters when the font says so (registry ISO10646, or ISO8859-1) or has codes beyond a byte,
// else byte values; `byteValues` takes them as byte values always. `layout`, where given, is
// where the glyphs' lines lie.
bool readBdf(ByteView data, bool byteValues, BitmapFont& font, FontError& error,
             Cells cells = Cells::usable, BdfLayout* layout = nullptr);
bool readBdf(const TextPieces& pieces, bool byteValues, BitmapFont& font, FontError& error,
             Cells cells = Cells::usable, BdfLayout* layout = nullptr);

// A code page's font (256 glyphs) of its own cell, named for the code page. Glyphs with Unicode
// codes are encoded by character (a control code by its picture where it has one), otherwise by
// byte.
Bytes writeBdf(const BitmapFont& font, uint16_t codepage);

// The text as it was read (into `read`, with `layout`), line for line, but for the bitmaps of
// the glyphs whose bytes differ in `edited` (and, where a glyph's pixels left its box, the box,
// which becomes the cell). Empty when the layout does not fit the text.
Bytes bdfWithGlyphs(ByteView text, const BdfLayout& layout, const BitmapFont& read,
                    const BitmapFont& edited);
