#include "reference_picture.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "edit/history.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "platform/fonts.h"

namespace reference {
namespace {

constexpr int width = 640, height = 480;
constexpr uint8_t black = 0, green = 2, red = 4, brown = 6;

struct Canvas {
    std::vector<uint8_t> px = std::vector<uint8_t>(width * height, black);
    void set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            px[static_cast<std::size_t>(y * width + x)] = c;
    }
};

// Code page 437 bytes in the 8 x 8 font, set bits only.
void text(Canvas& s, int x, int y, const std::string& bytes, uint8_t c) {
    for (std::size_t k = 0; k < bytes.size(); k++)
        for (int r = 0; r < 8; r++)
            for (int b = 0; b < 8; b++)
                if (font8x8[static_cast<uint8_t>(bytes[k])][r] & (0x80 >> b))
                    s.set(x + 8 * static_cast<int>(k) + b, y + r, c);
}

std::string shades(int n, char c) { return std::string(static_cast<std::size_t>(n), c); }
const char light = '\xB0', medium = '\xB1';

const char hex[] = "0123456789ABCDEF";

void statusRow(Canvas& s) {
    std::string row;
    if (!editorState.fileOpen) {
        row = light + std::string("No CPI open") + shades(53, light);
    } else {
        const unsigned n = fontSet.cpeh[editorState.curCp]->codepage;
        const int lead = n < 1000 ? 3 : n < 10000 ? 2 : 1;
        char fields[32];
        std::snprintf(fields, sizeof fields, "cp%03u%c8x%02d%c", n, light, editorState.curHeight,
                      light);
        // The tests' names are plain ASCII; a name with unsaved changes is marked.
        const std::string name = fileName + std::string(fontSetModified() ? "*" : "");
        row = shades(lead, light) + fields;
        if (name.size() < 52)
            row += name + shades(lead == 3 ? 51 : lead == 2 ? 52 : 53, light);
        else
            row += "path too long" + std::string(fontSetModified() ? "*" : "") +
                   shades(lead == 3   ? 40
                          : lead == 2 ? 41
                                      : 42,
                          light);
    }
    text(s, 120, 0, row, green);
}

void codePageList(Canvas& s) {
    for (int i = 0; i < fontSet.fih->numCodepages; i++) {
        const unsigned n = fontSet.cpeh[i]->codepage;
        char entry[16];
        if (n >= 1000)
            std::snprintf(entry, sizeof entry, "%5u", n);
        else
            std::snprintf(entry, sizeof entry, "  %03u", n);
        text(s, 328 + 48 * (i % 6), 16 + 8 * (i / 6), entry, i == editorState.curCp ? green : red);
    }
}

struct Place {
    int h, gx, gy, tx, ty;
};
const Place places[] = {{8, 16, 32, 176, 32}, {14, 16, 224, 176, 224}, {16, 336, 112, 496, 112}};

void outline(Canvas& s, int x1, int y1, int x2, int y2, uint8_t c) {
    for (int x = x1; x <= x2; x++) {
        s.set(x, y1, c);
        s.set(x, y2, c);
    }
    for (int y = y1; y <= y2; y++) {
        s.set(x1, y, c);
        s.set(x2, y, c);
    }
}

void emptyPattern(Canvas& s, int x0, int y0, int h) {
    for (int y = y0; y < y0 + 16 * h; y++)
        for (int x = x0; x < x0 + 128; x++) {
            const int a = y % 8, b = x % 8;
            const bool dot = (a == 0 && b == 0) || (a == 2 && b == 4) || (a == 4 && b == 0) ||
                             (a == 6 && b == 4);
            s.set(x, y, dot ? red : black);
        }
}

void views(Canvas& s, const Place& v) {
    const EditorState& e = editorState;
    const bool active = e.curHeight == v.h;
    outline(s, v.gx - 1, v.gy - 1, v.gx + 128, v.gy + 16 * v.h,
            active && e.tableMode == 0 ? green : red);
    outline(s, v.tx - 1, v.ty - 1, v.tx + 128, v.ty + 16 * v.h,
            active && e.tableMode != 0 ? green : red);
    const uint8_t* bitmap = bitmapOf(e.curCp, v.h);
    if (!hasHeight(e.curCp, v.h) || !bitmap) {
        emptyPattern(s, v.tx, v.ty, v.h);
        emptyPattern(s, v.gx, v.gy, v.h);
        return;
    }
    const auto bit = [&](int n, int row, int col) {
        return (bitmap[n * v.h + row] & (0x80 >> col)) != 0;
    };
    // The character table.
    for (int n = 0; n < 256; n++)
        for (int row = 0; row < v.h; row++)
            for (int col = 0; col < 8; col++)
                s.set(v.tx + 8 * (n % 16) + col, v.ty + v.h * (n / 16) + row,
                      bit(n, row, col) ? (active && n == e.curChar ? green : brown) : black);
    for (int i = 0; i < 16; i++) {
        text(s, v.tx + 8 * i, v.ty - 8, std::string(1, hex[i]),
             active && i == e.curChar % 16 ? green : red);
        text(s, v.tx - 8, v.ty + v.h * i + (v.h - 8) / 2, std::string(1, hex[i]),
             active && i == e.curChar / 16 ? green : red);
    }
    // The grid.
    for (int row = 0; row < v.h; row++)
        for (int col = 0; col < 8; col++)
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++)
                    s.set(v.gx + 16 * col + x, v.gy + 16 * row + y,
                          bit(e.curChar, row, col) ? brown : black);
    for (int i = 0; i < 8; i++)
        text(s, v.gx + 4 + 16 * i, v.gy - 8, std::string(1, hex[i]),
             active && i == e.pixCol ? green : red);
    for (int i = 0; i < v.h; i++)
        text(s, v.gx - 8, v.gy + 4 + 16 * i, std::string(1, hex[i]),
             active && i == e.pixRow ? green : red);
    if (active) {
        const int x = v.gx + 16 * e.pixCol, y = v.gy + 16 * e.pixRow;
        outline(s, x, y, x + 15, y + 15, green);
        outline(s, x + 1, y + 1, x + 14, y + 14, black);
    }
}

} // namespace

std::vector<uint8_t> picture() {
    Canvas s;
    text(s, 0, 0, "VORLA     1.3a" + std::string(1, medium), green);
    text(s, 0, 8, shades(80, medium), green);
    statusRow(s);
    if (editorState.fileOpen) codePageList(s);
    text(s, 0, 464, shades(80, medium), green);
    const std::string ll = shades(2, light);
    text(s, 0, 472,
         editorState.fileOpen
             ? "1.new" + ll + "2.save" + ll + "3.load" + ll + "4.use" + ll + "5.number" + ll +
                   "6.newF" + ll + "7.newCP" + ll + "8.delF" + ll + "9.delCP" + ll + "10.end"
             : "1.new" + shades(10, light) + "3.load" + shades(53, light) + "10.end",
         green);
    if (editorState.fileOpen)
        for (const Place& v : places)
            views(s, v);
    return s.px;
}

} // namespace reference
