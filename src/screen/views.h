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

void selectCodePage();
void nextCodePage();
void prevCodePage();
void cycleHeightDown();
void cycleHeightUp();
void redrawScreen();
