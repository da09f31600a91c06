// The dialog box in the middle of the screen: prompts and message boxes.
#pragma once

#include <cstdint>

void drawDialog(uint16_t colour, uint16_t style, const char* title);
// 0 for yes (and always 0 unless style is 2), 1 for no.
uint16_t messageBox(const char* title, const char* text, uint16_t style);
// One word into a 256-byte buffer.
void prompt(const char* title, char* buffer);
// A typed word's value: its leading decimal number with an optional sign, modulo 65536;
// 0 when it does not begin with a number.
uint16_t wordValue(const char* word);
