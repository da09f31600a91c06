// The fonts that a scalable font, or a PCF or OTB font's strikes, give the conversion: which
// heights are drawn or taken, and what is told about them.
#pragma once

#include "formats/bitmap_font.h"

#include <string>
#include <vector>

struct InputFonts {
    std::vector<BitmapFont> fonts;  // glyphs with their characters (or byte values), by height
    std::vector<std::string> notes; // warnings, each to follow "INPUT: "
    std::string sizes; // for a scalable font, its pixels per em: "12 (8x14), 13 (8x16)"
};

// Drawn at each height asked (none: 8, 14 and 16 for a FONT file output, else 16), at
// `pixelSize` or the size that fits, with the characters of the code pages asked (none: 437).
// False with what is wrong, to follow "INPUT: ".
bool scalableInputFonts(ByteView data, const std::vector<int>& heights, int pixelSize,
                        const std::vector<uint16_t>& codepages, bool fontFileOutput,
                        InputFonts& out, std::string& why);

// The strike of each height asked, or with `fit` the nearest that fits it; none asked: every
// strike of 8, 14 or 16 rows, and with `fit` the nearest for each height none has.
bool strikeInputFonts(ByteView data, const std::vector<int>& heights, bool fit, InputFonts& out,
                      std::string& why);
