#include "picture.h"

#include "platform/platform.h"

void drawTestPicture() {
    static const uint8_t sparse[8] = {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00};
    static const uint8_t checker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
    clearScreen();
    // Every colour of the palette, so a wrong palette entry shows.
    setFillMask(solidFill);
    for (int c = 0; c < 16; c++) {
        setColor(c);
        drawRect(rectFilled, 40 * c, 0, 40 * c + 39, 31);
    }
    setColor(6);
    setFillMask(sparse);
    drawRect(rectFilled, 13, 40, 300, 140);
    setColor(2);
    setFillMask(checker);
    drawRect(rectFilled, 320, 40, 630, 140);
    setColor(4);
    drawRect(rectBorder, 0, 150, 639, 479);
    drawRect(rectBorder, 152, 184, 487, 215);
    setColor(15);
    moveTo(8, 160);
    drawText("VORLA 1.3a \xB0\xB1 caf\xC3\xA9 0123456789 ~!@#$%^&*()");
    setColor(14);
    moveTo(636, 300);
    drawText("clipped");
    setTextPosition(13, 21);
    consoleWrite("console text\nnext line");
    setColor(11);
    for (int i = 0; i < 100; i++)
        setPixel(100 + i * 4, 400 + (i % 7) * 5);
    setPixel(0, 479);
    setPixel(639, 479);
}
