// yaff, the plain-text font format of the monobit tools: properties, comments, and glyphs as
// rows of `.` and `@` under their labels (a byte, a Unicode character, a tag). A yaff font is
// one font; a font set is written as its fonts one after another, each a yaff font by itself,
// with a line "---" between them.
#pragma once

#include "formats/bitmap_font.h"

#include <optional>
#include <string>
#include <vector>

// One font of a yaff file. As read: glyphs labelled by codepoint carry their bytes
// (GlyphCodes::bytes), a font without codepoint labels its glyphs' characters (unicode), one
// with neither its glyphs in order. To write: a code page's 256 glyphs in byte order.
struct YaffFont {
    std::optional<uint16_t> codepage; // the DOS code page its `encoding` names
    std::string device;               // its `device`: a FONT file's device name, up to 8 bytes
    BitmapFont font;
    std::size_t line = 0; // where it begins in the file
};

struct YaffRead {
    std::vector<YaffFont> fonts;
    // What the file holds that the fonts have no place for, a few words each ("comments",
    // "properties name, notice", "3 glyphs without a byte").
    std::vector<std::string> leftOut;
};

// Whether the text begins as a yaff file does and holds a glyph under a label early on.
bool isYaff(ByteView data);

// Every font of the file. A refusal says the line, and glyphs all of one size are wanted in a
// font: 8 wide and 8, 14 or 16 rows, or with `fittable` 5 to 8 wide (kept at the left) and 1 to
// 32 rows.
bool readYaff(ByteView data, YaffRead& read, FontError& error, Cells cells = Cells::usable);

// The fonts as a font set's code pages, in the order first met, each with its fonts in theirs
// and the first device name they give: a font that names no code page goes on `unnamed`, or
// where that is 0 on the code page its characters cover, else 437. What has no place there
// (glyphs outside the code page, a second device name) is told in leftOut. False for two fonts
// of one code page and height, and for more code pages than a font set holds.
bool yaffCodePages(const YaffRead& read, uint16_t unnamed, std::vector<CodePageFonts>& pages,
                   std::vector<std::string>& leftOut, FontError& error);

// Every font of the code pages, in their order, as a yaff file; a code page without a device
// name has the one a FONT file gives it.
Bytes yaffOfCodePages(const std::vector<CodePageFonts>& pages);

// The fonts, each a code page's 256 glyphs of one height with its number (none: no encoding)
// and device name; each glyph labelled by its byte and by the Unicode character it shows.
Bytes writeYaff(const std::vector<YaffFont>& fonts);
