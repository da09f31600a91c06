// The fixed furniture of the screen: title, status row, rules, menu bar, code-page list.
#pragma once

#include <cstdint>

void drawTitle();
void drawMenu();
void drawCodePageList(uint16_t statusOnly); // 0: also the code-page list
