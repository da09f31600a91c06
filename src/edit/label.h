// Shared by the commands: the mark of a running command and the first height of a code page.
#pragma once

#include <cstdint>

// Draws a command's menu word in red over its own item of the menu bar.
void drawCommandLabel(const char* text, int x);
// The height a freshly opened code page shows first: 8, then 16, then 14; 0 when it has none.
uint16_t firstHeight(int cp);
