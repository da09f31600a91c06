// A second font held beside the open document, to compare the document with and take glyphs
// from: read from a file of any kind the editor opens, never edited and never written. It is
// the user's, not the document's: "load" and "new" replace the document's record whole, and
// the reference stays to meet the next one, as the glyph copied does.
#pragma once

#include "model/bitmap_font.h"
#include "model/fontset.h"

#include <string>

struct ReferenceFont {
    std::string name;        // the path as it was typed, its home folder expanded
    OwnedFontSet set;        // its code pages, or a PSF's or BDF's pages; none when none is held
    ConsoleFont consoleFont; // a PSF or BDF font as itself, its glyphs with their characters
};

extern ReferenceFont referenceFont;

inline bool referenceHeld() { return referenceFont.set.held(); }
