// A font set as plain code-page fonts, and plain code-page fonts as a font set.
#pragma once

#include "formats/bitmap_font.h"
#include "formats/result.h"
#include "model/fontset.h"

// Every font of the set, code page by code page, in slot order.
std::vector<CodePageFonts> codePagesOf(const FontSet& set);

// Builds `set`, which must be empty, from 1 to 16 code pages of distinct numbers, each with 1
// to 3 fonts of 256 glyphs and distinct heights of 8, 14 or 16, and its device name (blanks
// after a shorter one). 0 with the offsets laid out, or
// 116 with the loader's text for the record that found no memory, and nothing left in `set`.
Result buildCodePages(const std::vector<CodePageFonts>& pages, FontSet& set);

// One code page's fonts as the bytes of a FONT file of that code page alone, with the trailer.
// Empty for a font that is not 256 glyphs of 8, 14 or 16 rows.
Bytes fontFileOf(const CodePageFonts& page);
