#include "edit/label.h"

#include "model/fontset.h"
#include "platform/platform.h"

void drawCommandLabel(const char* text, int x) {
    setColor(4);
    moveTo(x, 472);
    drawText(text);
}

uint16_t firstHeight(int cp) {
    if (fontSet.has8[cp]) return 8;
    if (fontSet.has16[cp]) return 16;
    if (fontSet.has14[cp]) return 14;
    return 0;
}
