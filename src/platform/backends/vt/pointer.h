// The mouse pointer that the console backend draws itself, where the screen has none of its
// own: an arrow with its hot spot at the top left, in picture pixels.
#pragma once

constexpr int pointerWidth = 10, pointerHeight = 16;

// The colour of the pointer's pixel at (dx, dy) from the hot spot, or -1 where the picture
// shows through.
int pointerColourAt(int dx, int dy);
