// The commands that change the structure of the font set, and their model operations.
#pragma once

#include <cstdint>

// New font file
void cmdNew();
int16_t askNewFontSet();
int16_t newFontSet(uint16_t firstCodepage, int16_t height);

// New code page
void cmdNewCP();
int16_t askNewCodePage();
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
