// Start-up, the main loop, the keyboard, the mouse and the way out.
#pragma once

#include <cstdint>

// The whole program; returns its exit status where it ends before the main loop.
int vorlaMain(int argc, char** argv);
[[noreturn]] void runEditor();
void handleKey();
void handleMouse();
[[noreturn]] void cmdEnd();

// Hands the editor's command table to the screen (start-up, and tests that draw the menu).
void installCommands();

// The keys of the two modes (app/keyboard.cpp), each a row of the command table.
void pixelCursorUp();
void pixelCursorDown();
void pixelCursorLeft();
void pixelCursorRight();
void invertPixelKey();
void setPixelKey();
void clearPixelKey();
void characterUp();
void characterDown();
void characterLeft();
void characterRight();
void switchMode();
