// Fonts as values, beside the records of a font file: one font of one height as the other
// formats carry it, and a PSF or BDF font with the file it was read from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
// Bytes to read, wherever they are held.
using ByteView = std::span<const uint8_t>;

// What the codes of a font's glyphs are.
enum class GlyphCodes {
    order,   // none: a glyph's place is its number in the file
    unicode, // the Unicode characters each glyph shows
    bytes,   // the byte value of a code page that each glyph stands for
};

// One font of one cell: glyphs `width` pixels wide and `height` rows high, each row in whole
// bytes (one for 8 pixels and fewer), the leftmost pixel in the top bit of the first. A code
// page's font has 256 glyphs in the order of its bytes; a FONT file's are 8 wide.
struct BitmapFont {
    int height = 0;
    Bytes glyphs; // numGlyphs() x glyphBytes()
    GlyphCodes codes = GlyphCodes::order;
    std::vector<std::vector<char32_t>> code; // for each glyph; empty when codes is order
    int width = 8;

    std::size_t rowBytes() const { return std::size_t(width + 7) / 8; }
    std::size_t glyphBytes() const { return std::size_t(height > 0 ? height : 0) * rowBytes(); }
    std::size_t numGlyphs() const { return glyphBytes() ? glyphs.size() / glyphBytes() : 0; }
};

// The fonts of one code page, at most one per height.
struct CodePageFonts {
    uint16_t codepage = 0;
    std::vector<BitmapFont> fonts;
    // The FONT file's name of the device it is for, its 8 bytes; empty for one the program names.
    std::string device{};
};

// Where each glyph's lines lie in a BDF text, as byte offsets, as its reader found them: what a
// write-back in place needs, so that it reads nothing again but the box of a glyph it changes.
struct BdfLayout {
    static constexpr uint32_t none = UINT32_MAX;
    struct Glyph {
        uint32_t bbx = none;    // the BBX line of the box its first bitmap is drawn in (none: the
                                // cell's); of its last BBX when it has no bitmap
        uint32_t bitmap = none; // its first BITMAP line
        uint32_t rowsEnd = 0;   // the line after that bitmap's rows
        uint32_t endChar = 0;   // its ENDCHAR line
    };
    // A later BITMAP of a glyph, from its line to the line after its rows: the reader draws it
    // over the first.
    struct MoreBitmap {
        uint32_t glyph, from, to;
    };
    long cell[4] = {};  // FONTBOUNDINGBOX: width, height, x, y
    bool crlf = false;  // the first line ends in CR LF
    bool whole = false; // every offset was kept (a text of more than 4 GiB has none)
    std::vector<Glyph> glyphs;
    std::vector<MoreBitmap> moreBitmaps; // in the glyphs' order
};

// strikes: a PCF or OTB font's strike, which no writer of its own kind writes back.
enum class ConsoleKind { none, psf1, psf2, bdf, strikes };

// A Linux console font (PSF) or a BDF font as it was read, with what a save of the same kind
// needs to write it back with only the edited glyphs changed.
struct ConsoleFont {
    ConsoleKind kind = ConsoleKind::none;
    bool gzipped = false;
    Bytes original;            // the file as it was read, unpacked
    BitmapFont font;           // every glyph as read, with its characters
    std::size_t glyphsAt = 0;  // PSF: where glyph 0 begins in `original`
    std::size_t sequences = 0; // PSF: character sequences in its table, which no glyph shows
    BdfLayout bdfLines;        // BDF: where each glyph's lines lie in `original`
    uint16_t firstPageCp = 0;  // the code page in whose order the first page stands, or 0
    uint16_t codePage = 0;     // the code page that a FONT file of it holds
};
