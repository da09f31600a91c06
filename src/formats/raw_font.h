// Raw fonts, as most DOS font collections hold them (.F08, .F14, .F16, .FNT): the 256 glyphs of
// one code page, 8, 14 or 16 bytes each, and nothing else. Known by their size alone, so they
// are the last kind tried.
#pragma once

#include "formats/bitmap_font.h"

// A raw font, like a picture, carries no code page of its own: it is this one unless asked.
constexpr uint16_t unnamedCodePage = 437;

bool isRawFont(ByteView data);

// The glyphs in their order; the height is the size over 256.
bool readRawFont(ByteView data, BitmapFont& font, FontError& error);

// A code page's font (256 glyphs) as its bare glyphs.
Bytes writeRawFont(const BitmapFont& font);
