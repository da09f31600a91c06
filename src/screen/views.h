// The glyph views: for each height a magnified glyph grid and a character table.
#pragma once

#include <cstdint>

// What a view repaints, by the mode argument of the drawing operations below.
enum Redraw : uint16_t {
    redrawWhole = 0,   // the whole view (any value that is none of the others, too)
    redrawCurrent = 1, // the labels and the cell or glyph of the current place
    redrawMoved = 2,   // the previous place in its plain look, then as redrawCurrent
    redrawPixel = 3,   // tables: one pixel of the current glyph, just edited
};

// Where the views of one height stand; everything else, on the screen and under the mouse,
// follows from these. A grid is 8 cells of 16 x 16 pixels across and height cells down; a
// table is 16 glyphs across and 16 down, each 8 pixels wide and height pixels tall.
struct ViewPlace {
    int height;
    int gx, gy; // grid origin
    int tx, ty; // table origin
};
inline constexpr ViewPlace viewPlaces[] = {
    {8, 16, 32, 176, 32},
    {14, 16, 224, 176, 224},
    {16, 336, 112, 496, 112},
};
// nullptr for a height that is none of 8, 14 and 16.
constexpr const ViewPlace* placeOf(int height) {
    for (const ViewPlace& p : viewPlaces)
        if (p.height == height) return &p;
    return nullptr;
}
// The last pixel column and row of a view, inclusive.
constexpr int gridRight(const ViewPlace& v) { return v.gx + 8 * 16 - 1; }
constexpr int gridBottom(const ViewPlace& v) { return v.gy + v.height * 16 - 1; }
constexpr int tableRight(const ViewPlace& v) { return v.tx + 16 * 8 - 1; }
constexpr int tableBottom(const ViewPlace& v) { return v.ty + 16 * v.height - 1; }

void drawFrames8();
void drawFrames14();
void drawFrames16();
void drawTable8(uint16_t mode);
void drawTable14(uint16_t mode);
void drawTable16(uint16_t mode);
void drawGrid8(uint16_t mode);
void drawGrid14(uint16_t mode);
void drawGrid16(uint16_t mode);

// The same, by height (8, 14 or 16).
void drawFrames(int height);
void drawTable(int height, uint16_t mode);
void drawGrid(int height, uint16_t mode);
// After a change of the current glyph at that height, whose rows were `before`: the grid's
// cells that changed, and the glyph's cell of the table anew.
void drawGridChanges(int height, const uint8_t* before);
void drawTableGlyph(int height);

// Marks on the character table of the current height: a glyph marked stands on a blue ground
// instead of black, so that a blank one shows its mark too. None while unset; the views are
// then drawn as they always were.
using GlyphMarked = bool (*)(int cp, int height, int ch);
void setGlyphMark(GlyphMarked marked);

// The area of a height the code page lacks: black, dotted in red.
void emptyPattern(int x1, int y1, int x2, int y2);

void selectCodePage();
void nextCodePage();
void prevCodePage();
void cycleHeightDown();
void cycleHeightUp();
// The full redraw. A pixel row beyond the current height (the font set or its height changed
// under it) comes back into the first eight rows; a row in range stays.
void redrawScreen();
