// Whole glyphs and whole fonts: the one rule that maps rows between heights, copies and
// pastes, the transforms of the current glyph, and a glyph written as text. Every change is
// one undo step, and none when it changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int maxGlyphRows = 16;

// The row of a glyph of fromRows rows that row `row` of a glyph of toRows rows shows: the
// one whose middle lies nearest to the middle of `row`, the upper one of two equally near.
// So 8 to 16 doubles every row, 16 to 8 keeps rows 0, 2 ... 14, and a glyph taken to more
// rows and back is unchanged.
int sourceRow(int row, int toRows, int fromRows);
// A glyph's rows mapped by that rule.
void mapRows(const uint8_t* from, int fromRows, uint8_t* to, int toRows);

// One glyph's rows, one byte each, bit 7 the left column; rows 0 holds nothing.
struct GlyphCopy {
    uint8_t rows;
    uint8_t bits[maxGlyphRows];
};
// The current character's glyph at the current height (rows 0 when there is no font).
GlyphCopy currentGlyph();
// Into the current character at the current height, rows mapped; false when there is no
// font there or nothing to paste.
bool pasteGlyph(const GlyphCopy& glyph);

enum GlyphTransform : uint8_t {
    shiftUp, // what falls off one edge is lost, the other edge comes in clear
    shiftDown,
    shiftLeft,
    shiftRight,
    flipLeftRight,
    flipTopBottom,
    invertGlyph,
    clearGlyph,
};
void transformRows(uint8_t* rows, int count, GlyphTransform t);
// The current glyph transformed; false when there is no font at the current height.
bool transformGlyph(GlyphTransform t);

// All 256 glyphs of one font, `rows` bytes each; rows 0 holds nothing.
struct FontCopy {
    uint8_t rows;
    std::vector<uint8_t> bits;
};
// The font of the current height of the current code page.
FontCopy currentFont();
// Into the font of the current height of the current code page, every glyph's rows mapped.
bool pasteFont(const FontCopy& font);

// A glyph as text: a line per row, '#' for a set pixel and '.' for a clear one.
std::string glyphText(const GlyphCopy& glyph);
// Such text back: 1 to 16 lines of exactly 8 of '#' and '.', each perhaps with blanks around
// it and a "\r\n" ending; blank lines before and after are left out. False, and glyph
// unchanged, for any other text.
bool glyphFromText(std::string_view text, GlyphCopy& glyph);

// ---- The keys. The editor keeps one glyph copy and one font copy for the whole run, across
// code pages, heights, load and new. A glyph copy also goes to the desktop clipboard as
// glyphText; a paste takes the desktop's text instead when it has changed since the editor
// last put its own there, if it is a glyph, and changes nothing when it is not. A changed
// glyph redraws as pixel edits do: the grid cells that changed, and its cell of the table.
void cmdCopyGlyph();
void cmdCutGlyph();
void cmdPasteGlyph();
void cmdCopyFont();
void cmdPasteFont();
void cmdShiftGlyphUp();
void cmdShiftGlyphDown();
void cmdShiftGlyphLeft();
void cmdShiftGlyphRight();
void cmdFlipLeftRight();
void cmdFlipTopBottom();
void cmdInvertGlyph();
void cmdClearGlyph();
// Nothing copied, as at the start of a run.
void forgetCopies();
