// A Linux console font (PSF) or a BDF font edited as itself: its glyphs in its own order, 256 to
// a page, and what a save of the same kind needs to write it back with only the edited glyphs
// changed.
#pragma once

#include "formats/bitmap_font.h"
#include "formats/font_kinds.h"
#include "formats/result.h"

#include <cstdint>
#include <string>

enum class ConsoleKind { none, psf1, psf2, bdf };

struct ConsoleFont {
    ConsoleKind kind = ConsoleKind::none;
    bool gzipped = false;
    Bytes original;            // the file as it was read, unpacked
    BitmapFont font;           // every glyph as read, with its characters
    std::size_t glyphsAt = 0;  // PSF: where glyph 0 begins in `original`
    std::size_t sequences = 0; // PSF: character sequences in its table, which no glyph shows
    uint16_t firstPageCp = 0;  // the code page in whose order the first page stands, or 0
    uint16_t codePage = 0;     // the code page that a FONT file of it holds
};

// The console font held, while the held font set is one; kind none otherwise.
extern ConsoleFont heldConsoleFont;
inline bool consoleFontHeld() { return heldConsoleFont.kind != ConsoleKind::none; }
void forgetConsoleFont();

constexpr int pageGlyphs = 256;
// The pages a font shows: 256 glyphs each, at most the 16 a font set holds. Glyphs beyond them
// are kept as they are.
int pagesOf(const BitmapFont& font);
// The code page number a page is held under: its code page where the first page stands in one's
// order, else the number of its first glyph.
uint16_t pageNumber(const ConsoleFont& c, int page);
// What the status row and the code-page list call a page: "cp850" for a first page in code page
// 850's order, else its first glyph, "#0", "#256".
std::string pageName(const ConsoleFont& c, int page);

// A PSF or BDF, plain or gzip-compressed, read as itself. unknownKind when it is neither.
ReadOutcome readConsoleFont(const Bytes& data, ConsoleFont& c, FontError& error);

// Builds the held font set, which must be empty, of its pages (one code page each, with its one
// height), and holds `c` as heldConsoleFont. 0, or 116 with nothing held.
Result holdConsoleFont(ConsoleFont c);

// The held console font with the glyphs of the held pages in place of those it was read with.
BitmapFont editedConsoleFont();

// The font written back in its own kind with these glyphs (every glyph of the font, as
// editedConsoleFont gives them): a PSF byte for byte as read but for the glyphs' bytes; a BDF
// line for line as read but for the bitmaps (and, where a glyph's pixels left its box, the box)
// of the glyphs that changed.
Bytes consoleFontBytes(const ConsoleFont& c, const BitmapFont& glyphs);

// The characters of glyph g in the font's own table; empty when it has none.
const std::vector<char32_t>& glyphCharacters(const ConsoleFont& c, std::size_t g);
// The first glyph that shows ch by the font's own table; -1 when none does.
long glyphOfCharacter(const ConsoleFont& c, char32_t ch);
