#include "platform/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/fonts.h"
#include "platform/platform.h"

namespace surface {

uint8_t pixels[480][640];
bool open;
bool changed;
long writes;
long distinct;

const uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

// Distinct-pixel bookkeeping: a generation number per pixel avoids clearing 300 KB per reset.
uint32_t touched[480][640];
uint32_t generation = 1;

uint8_t colour = colourWhite;
uint8_t mask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
int posX, posY;
int row = 1, col = 1;

} // namespace

void resetCounts() {
    writes = 0;
    distinct = 0;
    if (++generation == 0) {
        std::memset(touched, 0, sizeof touched);
        generation = 1;
    }
}

void reset() {
    std::memset(pixels, 0, sizeof pixels);
    open = false;
    changed = false;
    colour = colourWhite;
    std::memset(mask, 0xFF, sizeof mask);
    posX = posY = 0;
    row = col = 1;
    resetCounts();
}

void putPixel(int x, int y, uint8_t c) {
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return;
    pixels[y][x] = c;
    changed = true;
    writes++;
    if (touched[y][x] != generation) {
        touched[y][x] = generation;
        distinct++;
    }
}

void drawGlyph(int x, int y, const uint8_t* rows, int height, uint8_t c, int background) {
    for (int r = 0; r < height; r++) {
        for (int b = 0; b < 8; b++) {
            if (rows[r] & (0x80 >> b))
                putPixel(x + b, y + r, c);
            else if (background >= 0)
                putPixel(x + b, y + r, static_cast<uint8_t>(background));
        }
    }
}

int textRow() { return row; }
int textCol() { return col; }

} // namespace surface

using namespace surface;

int setVideoMode(int mode) {
    if (mode == videoGraphics) {
        if (!surface::open) {
            if (!backendOpen()) return 0;
            surface::open = true;
        }
        std::memset(pixels, 0, sizeof pixels);
        changed = true;
        return 1;
    }
    if (mode == videoRestore && surface::open) {
        surface::open = false;
        backendClose();
    }
    return 1;
}

// Replacement is the only plotting action the editor uses.
void setPlotAction(int) {}

void clearScreen() {
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++)
            putPixel(x, y, 0);
}

void setColor(int c) { colour = static_cast<uint8_t>(c & 15); }

void setFillMask(const uint8_t m[8]) { std::memcpy(mask, m, sizeof mask); }

void drawRect(RectKind kind, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Only the part on the screen is walked; a rectangle far off it costs nothing.
    const int left = std::max(x1, 0), right = std::min(x2, screenWidth - 1);
    const int top = std::max(y1, 0), bottom = std::min(y2, screenHeight - 1);
    if (left > right || top > bottom) return;
    if (kind == rectBorder) {
        for (int x = left; x <= right; x++) {
            putPixel(x, y1, colour);
            if (y2 != y1) putPixel(x, y2, colour);
        }
        for (int y = std::max(y1 + 1, top); y <= std::min(y2 - 1, bottom); y++) {
            putPixel(x1, y, colour);
            if (x2 != x1) putPixel(x2, y, colour);
        }
        return;
    }
    // The mask repeats on the screen's own 8 x 8 grid, not the rectangle's.
    for (int y = top; y <= bottom; y++) {
        const uint8_t bits = mask[y & 7];
        if (!bits) continue;
        for (int x = left; x <= right; x++)
            if (bits & (0x80 >> (x & 7))) putPixel(x, y, colour);
    }
}

void setPixel(int x, int y) { putPixel(x, y, colour); }

void moveTo(int x, int y) {
    posX = x;
    posY = y;
}

void drawText(const char* text) {
    while (*text) {
        const uint8_t c = nextCp437(text);
        drawGlyph(posX, posY, font8x8[c], 8, colour, -1);
        posX += 8;
    }
}

std::size_t textLength(const char* text) {
    std::size_t n = 0;
    while (*text) {
        nextCp437(text);
        n++;
    }
    return n;
}

void setTextPosition(int r, int c) {
    row = r;
    col = c;
}

void getTextPosition(int* r, int* c) {
    *r = row;
    *c = col;
}

SavedArea saveArea(int x1, int y1, int x2, int y2) {
    SavedArea a{std::max(x1, 0),
                std::max(y1, 0),
                std::min(x2, screenWidth - 1),
                std::min(y2, screenHeight - 1),
                {}};
    for (int y = a.y1; y <= a.y2; y++)
        a.pixels.insert(a.pixels.end(), &pixels[y][a.x1], &pixels[y][a.x2] + 1);
    return a;
}

// Only what differs is written, so that taking a box away repaints nothing else.
void restoreArea(const SavedArea& a) {
    std::size_t i = 0;
    for (int y = a.y1; y <= a.y2; y++)
        for (int x = a.x1; x <= a.x2; x++, i++)
            if (pixels[y][x] != a.pixels[i]) putPixel(x, y, a.pixels[i]);
}
