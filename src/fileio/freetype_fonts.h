// Fonts that FreeType reads, opened in the editor: a TrueType or OpenType font drawn at the height
// and for the code page asked, a PCF or OTB font's strike as pages of its glyphs. Neither is
// written back in its own kind.
#pragma once

#include "formats/font_file.h"

#include <cstdint>
#include <optional>

// What the user chose for such a font: 0 where nothing was chosen (16 rows, or the strike of 16,
// 14 or 8 rows first, else the one nearest to them; code page 437).
struct DrawnFontChoice {
    int height = 0;
    uint16_t codepage = 0;
};

enum class FreeTypeFont { none, scalable, strikes };
// Which of them the file at path is, known by its first bytes.
FreeTypeFont freeTypeFontAt(const char* path);

// The file at path, read once: drawn as chosen where it is such a font (`drawn` then true),
// else as the usual readers read it.
FontFileRead readFontOrDrawnAt(const char* path, LinuxFonts how, const DrawnFontChoice& choice,
                               bool& drawn);
