// A Linux console font (PSF) or a BDF font edited as itself (ConsoleFont): its glyphs in its own
// order, 256 to a page, and written back with only the edited glyphs changed.
#pragma once

#include "formats/bitmap_font.h"
#include "formats/font_kinds.h"
#include "formats/result.h"
#include "model/fontset.h"

#include <cstdint>
#include <string>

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
ReadOutcome readConsoleFont(ByteView data, ConsoleFont& c, FontError& error);

// Builds `set`, which must be empty, of the font's pages (one code page each, with its one
// height). 0, or 116 with nothing left in `set`.
Result buildConsolePages(const ConsoleFont& c, FontSet& set);

// The font with the glyphs of its pages in `set` in place of those it was read with.
BitmapFont editedConsoleFont(const ConsoleFont& c, const FontSet& set);

// The font written back in its own kind with these glyphs (every glyph of the font, as
// editedConsoleFont gives them): a PSF byte for byte as read but for the glyphs' bytes; a BDF
// line for line as read but for the bitmaps (and, where a glyph's pixels left its box, the box)
// of the glyphs that changed.
Bytes consoleFontBytes(const ConsoleFont& c, const BitmapFont& glyphs);

// The characters of glyph g in the font's own table; empty when it has none.
const std::vector<char32_t>& glyphCharacters(const ConsoleFont& c, std::size_t g);
// The first glyph that shows ch by the font's own table; -1 when none does.
long glyphOfCharacter(const ConsoleFont& c, char32_t ch);
