// Every change of the font set passes through here: the pixel edit, the commands that
// change its structure with their model operations, and the dropping of the whole set.
#pragma once

#include <cstdint>

// Pixel edit: one bit of the current glyph (curChar, pixCol, pixRow at curHeight of curCp).
enum PixelOp { pixelSet, pixelClear, pixelInvert };
void editPixel(PixelOp op);

// The open document goes whole, its font set and history with it: at the end.
void dropFontSet();
// Whether the open font set may go: at once when no change of it is unsaved, else as the
// user answers (the screen as it was when not).
bool mayDropFontSet();
// The one way a font set comes in, for start-up, "load" and "new": the open document waits
// aside while build makes the next one in an empty one (its result, 0 when it did, and nothing
// left when not), then goes with its history, and the editor shows the new one, code page 0 at
// its first height, or none. build's result; promptEscaped when the user left a question of
// build with Esc, and the document open before is back, whole, the editor state untouched.
int16_t openFontSet(int16_t (*build)());

// A console font keeps its pages and its one height, so that it can be written back as itself:
// 318 with `why` after the number when one is held, else 0.
int16_t refusedInConsoleFont(const char* why);
constexpr char pagesKept[] = "A PSF or BDF font keeps its pages";
constexpr char heightKept[] = "A PSF or BDF font has one height";

// New font file
void cmdNew();
int16_t askNewFontSet();
int16_t newFontSet(uint16_t firstCodepage, int16_t height);

// New code page
void cmdNewCP();
int16_t askNewCodePage();
// The question of "new" and "newCP" that follows the number: the height of the code page's
// first fonts, 0 for all three. 0, 310 for a height that is none of 8, 14 and 16, or
// promptEscaped.
int16_t askInitialHeight(int16_t& height);
int16_t addCodePage(uint16_t codepage, int16_t height);

// Delete code page
void cmdDelCP();
int16_t deleteCodePage();

// New font
void cmdNewF();
int16_t askNewFont();
int16_t addFont(int16_t height);
int16_t addFont8(int16_t cp);
int16_t addFont14(int16_t cp);
int16_t addFont16(int16_t cp);

// Delete font
void cmdDelF();
int16_t deleteFont();
int16_t deleteFont8(int16_t slot);
int16_t deleteFont14(int16_t slot);
int16_t deleteFont16(int16_t slot);

// Renumber code page
void cmdNumber();
int16_t renumberCodePage();
