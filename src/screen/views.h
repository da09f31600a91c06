// The glyph views: for each height a magnified glyph grid and a character table.
#pragma once

#include <cstdint>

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

void selectCodePage();
void nextCodePage();
void prevCodePage();
void cycleHeightDown();
void cycleHeightUp();
void redrawScreen();
