// Start-up, the main loop, the keyboard, the mouse and the way out.
#pragma once

#include <cstdint>

// The whole program; returns its exit status where it ends before the main loop.
int vorlaMain(int argc, char** argv);
[[noreturn]] void runEditor();
void handleKey();
void handleMouse();
enum PixelOp { pixelSet, pixelClear, pixelInvert };
void editPixel(PixelOp op);
[[noreturn]] void cmdEnd();
