#include "platform/backends/vt/pointer.h"

#include "platform/platform.h"

namespace {

// '#' black, 'o' white, '.' the picture.
const char* const shape[pointerHeight] = {
    "#.........", //
    "##........", //
    "#o#.......", //
    "#oo#......", //
    "#ooo#.....", //
    "#oooo#....", //
    "#ooooo#...", //
    "#oooooo#..", //
    "#ooooooo#.", //
    "#oooooooo#", //
    "#oooo#####", //
    "#oo#oo#...", //
    "#o#.#oo#..", //
    "##..#oo#..", //
    "#....#oo#.", //
    ".....####.", //
};

} // namespace

int pointerColourAt(int dx, int dy) {
    if (dx < 0 || dy < 0 || dx >= pointerWidth || dy >= pointerHeight) return -1;
    switch (shape[dy][dx]) {
    case '#':
        return colourBlack;
    case 'o':
        return colourWhite;
    default:
        return -1;
    }
}
