// The fixed furniture of the screen: title, status row, rules, menu bar, code-page list.
#pragma once

#include <cstdint>

void drawTitle();
void drawMenu();
enum ListPart : uint16_t { withCodePageList = 0, statusRowOnly = 1 };
void drawCodePageList(uint16_t statusOnly); // a ListPart
