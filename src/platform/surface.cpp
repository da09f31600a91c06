#include "platform/surface.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/fonts.h"
#include "platform/platform.h"

namespace surface {

uint8_t pixels[480][640];
bool open;
uint64_t changedTiles[60][2];
bool changed;
WriteHook onWrite;

const uint32_t palette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

uint8_t colour = colourWhite;
uint8_t mask[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
bool maskSolid = true;
int posX, posY;
int row = 1, col = 1;

// Eight pixels' worth of a pattern byte: byte b of entry bits is 0xFF where bit 0x80 >> b
// is set, so that eight neighbouring pixels are masked with one operation.
struct EightPixels {
    uint64_t of[256];
    constexpr EightPixels() : of() {
        for (int bits = 0; bits < 256; bits++)
            for (int b = 0; b < 8; b++)
                if (bits & (0x80 >> b)) of[bits] |= uint64_t{0xFF} << (8 * b);
    }
};
constexpr EightPixels eight;

constexpr uint64_t spread(uint8_t c) { return c * 0x0101010101010101ull; }

// The helpers of the inner loops below are forced inline: called out of line for every row
// they would cost more than the row.

// The bits of the tile columns t1 to t2 that fall in the word starting at tile column base.
[[gnu::always_inline]] inline uint64_t tileBits(int t1, int t2, int base) {
    const int lo = std::max(t1 - base, 0), hi = std::min(t2 - base, 63);
    if (lo > hi) return 0;
    const uint64_t upTo = hi == 63 ? ~uint64_t{0} : (uint64_t{1} << (hi + 1)) - 1;
    return upTo & ~((uint64_t{1} << lo) - 1);
}

// Rows y1 to y2, columns x1 to x2, all on the screen, are to be shown again.
[[gnu::always_inline]] inline void mark(int y1, int y2, int x1, int x2) {
    const int t1 = x1 >> 3, t2 = x2 >> 3;
    const uint64_t w0 = tileBits(t1, t2, 0), w1 = tileBits(t1, t2, 64);
    for (int b = y1 >> 3; b <= y2 >> 3; b++) {
        changedTiles[b][0] |= w0;
        changedTiles[b][1] |= w1;
    }
    changed = true;
}

void markAll() { mark(0, screenHeight - 1, 0, screenWidth - 1); }

void reportAll() {
    if (onWrite)
        for (int y = 0; y < screenHeight; y++)
            onWrite(y, 0, screenWidth - 1, 0xFF);
}

[[gnu::always_inline]] inline void store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The pixels of these eight whose bit is set take the colour c8.
[[gnu::always_inline]] inline void blend8(uint8_t* p, uint8_t bits, uint64_t c8) {
    const uint64_t m = eight.of[bits];
    uint64_t v;
    std::memcpy(&v, p, 8);
    store8(p, v ^ ((v ^ c8) & m));
}

// Sixteen pixels, two groups of eight, as one value: the compiler's vector type, so that a
// pair of glyphs or a grid cell's row is one load and one store.
using Pixels16 = uint64_t __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Pixels16 load16(const uint8_t* p) {
    Pixels16 v;
    std::memcpy(&v, p, 16);
    return v;
}
[[gnu::always_inline]] inline void store16(uint8_t* p, Pixels16 v) { std::memcpy(p, &v, 16); }
[[gnu::always_inline]] inline Pixels16 spread16(uint8_t c) {
    return Pixels16{spread(c), spread(c)};
}
[[gnu::always_inline]] inline Pixels16 masks16(uint8_t left, uint8_t right) {
    return Pixels16{eight.of[left], eight.of[right]};
}

[[gnu::always_inline]] inline void solidSpan(uint8_t* p, int n, uint8_t c) {
    if (n < 8) {
        for (int i = 0; i < n; i++)
            p[i] = c;
    } else if (n < 16) {
        store8(p, spread(c));
        store8(p + n - 8, spread(c));
    } else if (n <= 128) { // grid cells: a store per cell, the last one overlapping
        const Pixels16 c16 = spread16(c);
        for (int i = 0; i + 16 < n; i += 16)
            store16(p + i, c16);
        store16(p + n - 16, c16);
    } else {
        std::memset(p, c, static_cast<std::size_t>(n));
    }
}

// A short copy in vector stores: the compiler's inline block copy starts slowly for the
// 128 bytes of a grid row.
[[gnu::always_inline]] inline void copySpan(uint8_t* to, const uint8_t* from, int n) {
    if (n < 16) {
        std::memcpy(to, from, static_cast<std::size_t>(n));
        return;
    }
    for (int i = 0; i + 16 < n; i += 16)
        store16(to + i, load16(from + i));
    store16(to + n - 16, load16(from + n - 16));
}

// Columns x1 to x2 of row y, all on the screen, through a pattern anchored at x = 0.
[[gnu::always_inline]] inline void patternRow(uint8_t* line, int x1, int x2, uint8_t bits,
                                              uint64_t c8) {
    const int g1 = x1 >> 3, g2 = x2 >> 3;
    for (int g = g1; g <= g2; g++) {
        uint8_t b = bits;
        if (g == g1) b &= static_cast<uint8_t>(0xFF >> (x1 & 7));
        if (g == g2) b &= static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
        blend8(line + 8 * g, b, c8);
    }
}

// A glyph row of eight pixels from x as the hook's pattern, which is anchored at x = 0.
[[gnu::always_inline]] inline uint8_t anchored(uint8_t bits, int x) {
    const int s = x & 7;
    return s ? static_cast<uint8_t>(bits >> s | bits << (8 - s)) : bits;
}

} // namespace

void forgetChanges() {
    std::memset(changedTiles, 0, sizeof changedTiles);
    changed = false;
}

void reset() {
    std::memset(pixels, 0, sizeof pixels);
    open = false;
    forgetChanges();
    colour = colourWhite;
    std::memset(mask, 0xFF, sizeof mask);
    maskSolid = true;
    posX = posY = 0;
    row = col = 1;
}

void putPixel(int x, int y, uint8_t c) {
    if (x < 0 || y < 0 || x >= screenWidth || y >= screenHeight) return;
    pixels[y][x] = c;
    mark(y, y, x, x);
    if (onWrite) onWrite(y, x, x, 0xFF);
}

void drawGlyph(int x, int y, const uint8_t* rows, int height, uint8_t c, int background) {
    const int r0 = std::max(0, -y), r1 = std::min(height, screenHeight - y);
    if (x <= -8 || x >= screenWidth || r0 >= r1) return;
    const uint64_t c8 = spread(c);
    const bool opaque = background >= 0;
    const uint64_t b8 = opaque ? spread(static_cast<uint8_t>(background)) : 0;
    if (x >= 0 && x + 8 <= screenWidth) {
        // Wholly on the screen: one store of eight pixels per row, wherever it starts.
        uint8_t* p = &pixels[y + r0][x];
        if (opaque) {
            for (int r = r0; r < r1; r++, p += screenWidth)
                store8(p, b8 ^ ((c8 ^ b8) & eight.of[rows[r]]));
        } else {
            for (int r = r0; r < r1; r++, p += screenWidth)
                blend8(p, rows[r], c8);
        }
    } else {
        for (int r = r0; r < r1; r++)
            for (int b = 0; b < 8; b++) {
                const int xx = x + b;
                if (xx < 0 || xx >= screenWidth) continue;
                if (rows[r] & (0x80 >> b))
                    pixels[y + r][xx] = c;
                else if (opaque)
                    pixels[y + r][xx] = static_cast<uint8_t>(background);
            }
    }
    const int left = std::max(x, 0), right = std::min(x + 7, screenWidth - 1);
    mark(y + r0, y + r1 - 1, left, right);
    if (onWrite)
        for (int r = r0; r < r1; r++)
            onWrite(y + r, left, right, opaque ? 0xFF : anchored(rows[r], x));
}

void drawGlyphs(int x, int y, const uint8_t* rows, int height, int n, int stride, uint8_t c,
                int background) {
    const int r0 = std::max(0, -y), r1 = std::min(height, screenHeight - y);
    if (n <= 0 || r0 >= r1) return;
    if (x < 0 || x + 8 * n > screenWidth) {
        for (int i = 0; i < n; i++)
            drawGlyph(x + 8 * i, y, rows + i * stride, height, c, background);
        return;
    }
    // A row of a character table: painted screen row by screen row, two glyphs a store.
    const bool opaque = background >= 0;
    const uint8_t bg = opaque ? static_cast<uint8_t>(background) : 0;
    const uint64_t c8 = spread(c), b8 = spread(bg);
    const Pixels16 c16 = spread16(c), b16 = spread16(bg);
    for (int r = r0; r < r1; r++) {
        uint8_t* p = &pixels[y + r][x];
        const uint8_t* src = rows + r;
        int i = 0;
        if (opaque) {
            for (; i + 1 < n; i += 2)
                store16(p + 8 * i,
                        b16 ^ ((c16 ^ b16) & masks16(src[i * stride], src[(i + 1) * stride])));
            if (i < n) store8(p + 8 * i, b8 ^ ((c8 ^ b8) & eight.of[src[i * stride]]));
        } else {
            for (; i + 1 < n; i += 2) {
                const Pixels16 v = load16(p + 8 * i);
                store16(p + 8 * i,
                        v ^ ((v ^ c16) & masks16(src[i * stride], src[(i + 1) * stride])));
            }
            if (i < n) blend8(p + 8 * i, src[i * stride], c8);
        }
    }
    mark(y + r0, y + r1 - 1, x, x + 8 * n - 1);
    if (onWrite)
        for (int r = r0; r < r1; r++)
            for (int i = 0; i < n; i++)
                onWrite(y + r, x + 8 * i, x + 8 * i + 7,
                        opaque ? 0xFF : anchored(rows[r + i * stride], x));
}

void scrollUp(int rows) {
    rows = std::clamp(rows, 0, screenHeight);
    std::memmove(pixels[0], pixels[rows], sizeof pixels[0] * (screenHeight - rows));
    std::memset(pixels[screenHeight - rows], 0, sizeof pixels[0] * rows);
    markAll();
    reportAll();
}

int textRow() { return row; }
int textCol() { return col; }

} // namespace surface

using namespace surface;

std::string graphicsRefusal() {
    const auto why = programBackend().refusal;
    return why ? why() : "";
}

int setVideoMode(int mode) {
    if (mode == videoGraphics) {
        if (!surface::open) {
            if (!programBackend().open()) return 0;
            surface::open = true;
        }
        std::memset(pixels, 0, sizeof pixels);
        surface::markAll();
        return 1;
    }
    if (mode == videoRestore && surface::open) {
        surface::open = false;
        programBackend().close();
    }
    return 1;
}

void clearScreen() {
    std::memset(pixels, 0, sizeof pixels);
    surface::markAll();
    surface::reportAll();
}

void setColor(int c) { colour = static_cast<uint8_t>(c & 15); }

void setFillMask(const uint8_t m[8]) {
    std::memcpy(mask, m, sizeof mask);
    maskSolid = std::all_of(mask, mask + 8, [](uint8_t b) { return b == 0xFF; });
}

void drawRect(RectKind kind, int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Only the part on the screen is walked; a rectangle far off it costs nothing.
    const int left = std::max(x1, 0), right = std::min(x2, screenWidth - 1);
    const int top = std::max(y1, 0), bottom = std::min(y2, screenHeight - 1);
    if (left > right || top > bottom) return;
    const uint8_t c = colour;
    if (kind == rectBorder) {
        const bool top1 = y1 == top, bottom2 = y2 != y1 && y2 == bottom;
        const bool left1 = x1 == left, right2 = x2 != x1 && x2 == right;
        if (top1) solidSpan(pixels[y1] + left, right - left + 1, c);
        if (bottom2) solidSpan(pixels[y2] + left, right - left + 1, c);
        const int sideTop = std::max(y1 + 1, top), sideBottom = std::min(y2 - 1, bottom);
        for (int y = sideTop; y <= sideBottom; y++) {
            if (left1) pixels[y][x1] = c;
            if (right2) pixels[y][x2] = c;
        }
        // The sides are marked apart, so that a tall frame does not send its inside along.
        if (top1) mark(y1, y1, left, right);
        if (bottom2) mark(y2, y2, left, right);
        if (sideTop <= sideBottom) {
            if (left1) mark(sideTop, sideBottom, x1, x1);
            if (right2) mark(sideTop, sideBottom, x2, x2);
        }
        if (!onWrite) return;
        if (top1) onWrite(y1, left, right, 0xFF);
        if (bottom2) onWrite(y2, left, right, 0xFF);
        for (int y = sideTop; y <= sideBottom; y++) {
            if (left1) onWrite(y, x1, x1, 0xFF);
            if (right2) onWrite(y, x2, x2, 0xFF);
        }
        return;
    }
    // The mask repeats on the screen's own 8 x 8 grid, not the rectangle's.
    if (maskSolid) {
        for (int y = top; y <= bottom; y++)
            solidSpan(pixels[y] + left, right - left + 1, c);
    } else {
        for (int y = top; y <= bottom; y++)
            if (const uint8_t bits = mask[y & 7])
                patternRow(pixels[y], left, right, bits, spread(c));
    }
    mark(top, bottom, left, right);
    if (onWrite)
        for (int y = top; y <= bottom; y++)
            if (const uint8_t bits = mask[y & 7]) onWrite(y, left, right, bits);
}

void setPixel(int x, int y) { putPixel(x, y, colour); }

void drawBitmap(int x, int y, const uint8_t* rows, int count, int background) {
    drawGlyph(x, y, rows, count, colour, background);
}

void drawBitmaps(int x, int y, const uint8_t* rows, int count, int n, int stride, int background) {
    drawGlyphs(x, y, rows, count, n, stride, colour, background);
}

void drawBitmapScaled(int x, int y, const uint8_t* rows, int count, int scale, int background) {
    if (scale <= 0 || count <= 0) return;
    const long width = 8L * scale, height = long(count) * scale;
    const int left = std::max(x, 0), right = int(std::min<long>(x + width - 1, screenWidth - 1));
    const int top = std::max(y, 0), bottom = int(std::min<long>(y + height - 1, screenHeight - 1));
    if (left > right || top > bottom) return;
    // Each bitmap row is magnified once into a line of its visible columns, which then fills
    // its screen rows.
    uint8_t line[screenWidth];
    const uint8_t bg = static_cast<uint8_t>(background);
    for (int r = (top - y) / scale; r <= (bottom - y) / scale; r++) {
        for (int b = 0; b < 8; b++) {
            const long from = std::max<long>(x + long(b) * scale, left);
            const long to = std::min<long>(x + long(b + 1) * scale - 1, right);
            if (from <= to)
                solidSpan(line + (from - left), int(to - from + 1),
                          rows[r] & (0x80 >> b) ? colour : bg);
        }
        const int y1 = std::max(y + r * scale, top);
        const int y2 = std::min(y + r * scale + scale - 1, bottom);
        for (int yy = y1; yy <= y2; yy++)
            copySpan(&pixels[yy][left], line, right - left + 1);
    }
    mark(top, bottom, left, right);
    if (onWrite)
        for (int yy = top; yy <= bottom; yy++)
            onWrite(yy, left, right, 0xFF);
}

void moveTo(int x, int y) {
    posX = x;
    posY = y;
}

namespace {

// Characters of the 8 x 8 font side by side, all wholly on the screen: a row at a time.
void textRun(int x, int y, const uint8_t* codes, int n) {
    const int r0 = std::max(0, -y), r1 = std::min(8, screenHeight - y);
    if (n <= 0 || r0 >= r1) return;
    const uint64_t c8 = spread(colour);
    const Pixels16 c16 = spread16(colour);
    for (int r = r0; r < r1; r++) {
        uint8_t* p = &pixels[y + r][x];
        int i = 0;
        for (; i + 1 < n; i += 2) {
            const Pixels16 v = load16(p + 8 * i);
            const Pixels16 m = masks16(font8x8[codes[i]][r], font8x8[codes[i + 1]][r]);
            store16(p + 8 * i, v ^ ((v ^ c16) & m));
        }
        if (i < n) blend8(p + 8 * i, font8x8[codes[i]][r], c8);
    }
    mark(y + r0, y + r1 - 1, x, x + 8 * n - 1);
    if (onWrite)
        for (int r = r0; r < r1; r++)
            for (int i = 0; i < n; i++)
                onWrite(y + r, x + 8 * i, x + 8 * i + 7, anchored(font8x8[codes[i]][r], x));
}

} // namespace

void drawText(const char* text) {
    uint8_t run[screenWidth / 8];
    int n = 0, runX = 0;
    while (*text) {
        if (posX >= screenWidth) { // nothing of the rest can show; the position still moves
            posX += 8 * static_cast<int>(textLength(text));
            break;
        }
        // Plain ASCII, most of every text, needs no decoding.
        const uint8_t c =
            static_cast<uint8_t>(*text) < 0x80 ? static_cast<uint8_t>(*text++) : nextCp437(text);
        if (posX >= 0 && posX + 8 <= screenWidth) {
            if (n == 0) runX = posX;
            run[n++] = c;
        } else {
            drawGlyph(posX, posY, font8x8[c], 8, colour, -1);
        }
        posX += 8;
    }
    textRun(runX, posY, run, n);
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
