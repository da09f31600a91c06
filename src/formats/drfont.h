// DR-DOS code-page files (0x7F "DRFONT "): the FONT kind's records, with each glyph drawn once
// and shared between characters and code pages through a character index table.
#pragma once

#include "formats/bitmap_font.h"

bool isDrfont(ByteView data);

// Every code page with each of its fonts, 256 glyphs in byte order, at the heights the file
// gives them, DR-DOS's own 6-row font among them; each number checked against its range and
// against the file's size before it is used.
bool readDrfont(ByteView data, std::vector<CodePageFonts>& pages, FontError& error);
