// The fixed furniture of the screen: title, status row, rules, menu bar, code-page list.
#pragma once

#include <cstdint>

void drawTitle();
void drawMenu();
enum ListPart : uint16_t { withCodePageList = 0, statusRowOnly = 1 };
void drawCodePageList(uint16_t statusOnly); // a ListPart
// The status row marks the file name ("EGA.CPI*") while the font set holds changes that no
// file has. Whether it does is the editor's to tell: it hands its test over at start.
void setUnsavedTest(bool (*unsaved)());
// Whether the status row on the screen carries the mark, as it was drawn last.
bool statusRowMarked();
// The code-page list: code page i in cell i, cells of 48 x 8 pixels, six to a row, three rows,
// from (328, 16).
constexpr int cpListX = 328, cpListY = 16, cpCellWidth = 48, cpCellHeight = 8;
constexpr int cpListColumns = 6, cpListRows = 3;
