#include "screen/views.h"

#include "model/document.h"
#include "model/editor_state.h"
#include "platform/fonts.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/text_line.h"

namespace {

const char hexDigits[] = "0123456789ABCDEF";
const uint8_t hatchMask[8] = {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00};

bool active(const ViewPlace& v) { return editorState.curHeight == v.height; }

GlyphMarked glyphMarked = nullptr;
bool marking(const ViewPlace& v) { return glyphMarked && active(v); }
int groundOf(const ViewPlace& v, int n) {
    return marking(v) && glyphMarked(editorState.curCp, v.height, n) ? colourBlue : colourBlack;
}

// One digit of the text font, as drawing it as a text would.
void drawLabel(int index, int x, int y) {
    drawBitmap(x, y, font8x8[static_cast<uint8_t>(hexDigits[index & 15])], 8, -1);
}

// The column labels 0 to count - 1 of a view, step pixels apart from x, the one at current in
// its own colour: three texts rather than a text per label, the gaps between the digits
// spaces, which draw nothing.
void columnLabels(int x, int y, int step, int count, int current, int currentColour) {
    const auto run = [&](int from, int to, int colour) {
        if (from >= to) return;
        char text[32];
        int n = 0;
        for (int i = from; i < to; i++) {
            for (int gap = i > from ? 8 : step; gap < step; gap += 8)
                text[n++] = ' ';
            text[n++] = hexDigits[i];
        }
        text[n] = '\0';
        setColor(colour);
        moveTo(x + step * from, y);
        drawText(text);
    };
    if (current >= count) {
        run(0, count, colourRed);
        return;
    }
    run(0, current, colourRed);
    run(current, current + 1, currentColour);
    run(current + 1, count, colourRed);
}

// ---- Character table

void tableColumnLabel(const ViewPlace& v, int i) { drawLabel(i, v.tx + 8 * i, v.ty - 8); }
void tableRowLabel(const ViewPlace& v, int r) {
    drawLabel(r, v.tx - 8, v.ty + v.height * r + (v.height - 8) / 2);
}

// A glyph at its true size, painted over its own earlier image: only its set bits are
// written.
void paintGlyph(const ViewPlace& v, const uint8_t* bitmap, int n) {
    const int h = v.height;
    drawBitmap(v.tx + 8 * (n % 16), v.ty + h * (n / 16), bitmap + n * h, h, -1);
}

// The glyphs first to first + count - 1 of one table row. A whole table paints them opaque,
// which covers its area exactly and spares clearing it first.
void paintGlyphRow(const ViewPlace& v, const uint8_t* bitmap, int first, int count) {
    const int h = v.height;
    drawBitmaps(v.tx + 8 * (first % 16), v.ty + h * (first / 16), bitmap + first * h, h, count, h,
                colourBlack);
}

// With marks, a glyph repainted is painted opaque: its ground may have changed with it.
void repaintGlyph(const ViewPlace& v, const uint8_t* bitmap, int n) {
    if (!marking(v)) {
        paintGlyph(v, bitmap, n);
        return;
    }
    const int h = v.height;
    drawBitmaps(v.tx + 8 * (n % 16), v.ty + h * (n / 16), bitmap + n * h, h, 1, h, groundOf(v, n));
}

// The glyphs first to first + count - 1 in one colour, in runs of one ground.
void paintMarkedRow(const ViewPlace& v, const uint8_t* bitmap, int first, int count) {
    const int h = v.height;
    for (int n = first; n < first + count;) {
        const int ground = groundOf(v, n);
        int end = n + 1;
        while (end < first + count && groundOf(v, end) == ground)
            end++;
        drawBitmaps(v.tx + 8 * (n % 16), v.ty + h * (n / 16), bitmap + n * h, h, end - n, h,
                    ground);
        n = end;
    }
}

void drawTableOf(const ViewPlace& v, uint16_t mode) {
    if (!editorState.fileOpen) return;
    const int cp = editorState.curCp;
    const int cur = editorState.curChar;
    const uint8_t* bitmap = bitmapOf(cp, v.height);

    if (mode == redrawPixel) {
        if (!bitmap) return;
        if (marking(v)) {
            // The edit may have made the glyph like its match, or unlike it.
            setColor(colourGreen);
            repaintGlyph(v, bitmap, cur);
            return;
        }
        const int col = editorState.pixCol, row = editorState.pixRow;
        const bool set = bitmap[cur * v.height + row] & (0x80 >> col);
        setColor(set ? colourGreen : colourBlack);
        setPixel(v.tx + 8 * (cur % 16) + col, v.ty + v.height * (cur / 16) + row);
        return;
    }
    if (!hasHeight(cp, v.height) || !bitmap) {
        emptyPattern(v.tx, v.ty, tableRight(v), tableBottom(v));
        return;
    }
    const int charColour = active(v) ? colourGreen : colourBrown;
    const int labelColour = active(v) ? colourGreen : colourRed;

    if (mode == redrawCurrent || mode == redrawMoved) {
        if (mode == redrawMoved) {
            const int prev = editorState.prevChar;
            setColor(colourRed);
            if (prev % 16 != cur % 16) tableColumnLabel(v, prev % 16);
            if (prev / 16 != cur / 16) tableRowLabel(v, prev / 16);
            setColor(colourBrown);
            repaintGlyph(v, bitmap, prev);
        }
        setColor(labelColour);
        tableColumnLabel(v, cur % 16);
        tableRowLabel(v, cur / 16);
        setColor(charColour);
        repaintGlyph(v, bitmap, cur);
        return;
    }

    columnLabels(v.tx, v.ty - 8, 8, 16, cur % 16, labelColour);
    for (int i = 0; i < 16; i++) {
        setColor(i == cur / 16 ? labelColour : colourRed);
        tableRowLabel(v, i);
    }
    if (marking(v)) {
        for (int first = 0; first < 256; first += 16) {
            setColor(colourBrown);
            paintMarkedRow(v, bitmap, first, 16);
        }
        setColor(charColour);
        paintMarkedRow(v, bitmap, cur, 1);
        return;
    }
    for (int first = 0; first < 256; first += 16) {
        setColor(colourBrown);
        if (cur / 16 != first / 16) {
            paintGlyphRow(v, bitmap, first, 16);
            continue;
        }
        paintGlyphRow(v, bitmap, first, cur - first);
        setColor(charColour);
        paintGlyphRow(v, bitmap, cur, 1);
        setColor(colourBrown);
        paintGlyphRow(v, bitmap, cur + 1, first + 15 - cur);
    }
}

void drawTableGlyphOf(const ViewPlace& v) {
    const int cp = editorState.curCp, cur = editorState.curChar;
    const uint8_t* bitmap = bitmapOf(cp, v.height);
    if (!editorState.fileOpen || !hasHeight(cp, v.height) || !bitmap) return;
    // Opaque: the glyph's clear bits must cover what its old image had set there.
    setColor(active(v) ? colourGreen : colourBrown);
    if (marking(v))
        paintMarkedRow(v, bitmap, cur, 1);
    else
        paintGlyphRow(v, bitmap, cur, 1);
}

// ---- Glyph grid

void gridColumnLabel(const ViewPlace& v, int i) { drawLabel(i, v.gx + 4 + 16 * i, v.gy - 8); }
void gridRowLabel(const ViewPlace& v, int i) { drawLabel(i, v.gx - 8, v.gy + 4 + 16 * i); }

void gridCell(const ViewPlace& v, const uint8_t* bitmap, int col, int row) {
    const bool set = bitmap[editorState.curChar * v.height + row] & (0x80 >> col);
    const int x = v.gx + 16 * col, y = v.gy + 16 * row;
    setColor(set ? colourBrown : colourBlack);
    drawRect(rectFilled, x, y, x + 15, y + 15);
}

void gridCursor(const ViewPlace& v) {
    if (!active(v)) return;
    const int x = v.gx + 16 * editorState.pixCol, y = v.gy + 16 * editorState.pixRow;
    setColor(colourGreen);
    drawRect(rectBorder, x, y, x + 15, y + 15);
    setColor(colourBlack);
    drawRect(rectBorder, x + 1, y + 1, x + 14, y + 14);
}

void drawGridOf(const ViewPlace& v, uint16_t mode) {
    if (!editorState.fileOpen) return;
    const int cp = editorState.curCp;
    const uint8_t* bitmap = bitmapOf(cp, v.height);
    if (!hasHeight(cp, v.height) || !bitmap) {
        emptyPattern(v.gx, v.gy, gridRight(v), gridBottom(v));
        return;
    }
    const int highlight = active(v) ? colourGreen : colourRed;
    const int col = editorState.pixCol, row = editorState.pixRow;
    setFillMask(solidFill);

    if (mode == redrawCurrent || mode == redrawMoved) {
        if (mode == redrawMoved) {
            const int prevCol = editorState.prevCol, prevRow = editorState.prevRow;
            setColor(colourRed);
            if (col != prevCol) gridColumnLabel(v, prevCol);
            // The cursor of another height may stand in a row this grid lacks.
            if (prevRow < v.height) {
                if (row != prevRow) gridRowLabel(v, prevRow);
                gridCell(v, bitmap, prevCol, prevRow);
            }
        }
        setColor(highlight);
        gridColumnLabel(v, col);
        if (row < v.height) {
            setColor(highlight);
            gridRowLabel(v, row);
            gridCell(v, bitmap, col, row);
            gridCursor(v);
        }
        return;
    }

    columnLabels(v.gx + 4, v.gy - 8, 16, 8, col, highlight);
    for (int i = 0; i < v.height; i++) {
        setColor(i == row ? highlight : colourRed);
        gridRowLabel(v, i);
    }
    // Every cell: the glyph magnified, set pixels brown and clear ones black.
    setColor(colourBrown);
    drawBitmapScaled(v.gx, v.gy, bitmap + editorState.curChar * v.height, v.height, 16,
                     colourBlack);
    gridCursor(v);
}

// The cells whose pixel the change turned, each as a pixel edit repaints its cell; the
// labels stay as they are.
void drawGridChangesOf(const ViewPlace& v, const uint8_t* before) {
    const int cp = editorState.curCp;
    const uint8_t* bitmap = bitmapOf(cp, v.height);
    if (!editorState.fileOpen || !hasHeight(cp, v.height) || !bitmap) return;
    const uint8_t* now = bitmap + editorState.curChar * v.height;
    setFillMask(solidFill);
    bool cursorCovered = false;
    for (int r = 0; r < v.height; r++) {
        const uint8_t turned = before[r] ^ now[r];
        for (int c = 0; c < 8; c++) {
            if (!(turned & (0x80 >> c))) continue;
            gridCell(v, bitmap, c, r);
            cursorCovered |= c == editorState.pixCol && r == editorState.pixRow;
        }
    }
    if (cursorCovered) gridCursor(v);
}

void drawFramesOf(const ViewPlace& v) {
    if (!editorState.fileOpen) return;
    const bool on = active(v);
    setColor(on && editorState.tableMode == 0 ? colourGreen : colourRed);
    drawRect(rectBorder, v.gx - 1, v.gy - 1, gridRight(v) + 1, gridBottom(v) + 1);
    setColor(on && editorState.tableMode != 0 ? colourGreen : colourRed);
    drawRect(rectBorder, v.tx - 1, v.ty - 1, tableRight(v) + 1, tableBottom(v) + 1);
}

void drawAllViews() {
    drawFrames8();
    drawFrames14();
    drawFrames16();
    drawTable8(redrawWhole);
    drawTable14(redrawWhole);
    drawTable16(redrawWhole);
    drawGrid8(redrawWhole);
    drawGrid14(redrawWhole);
    drawGrid16(redrawWhole);
}

bool cpHas(int height) { return hasHeight(editorState.curCp, height); }

// Moves to the first of the two heights the code page has; false when it has neither.
bool switchHeight(int first, int second) {
    if (cpHas(first))
        editorState.curHeight = static_cast<uint16_t>(first);
    else if (cpHas(second))
        editorState.curHeight = static_cast<uint16_t>(second);
    else
        return false;
    return true;
}

void cycleHeight(bool down) {
    editorState.prevCol = editorState.pixCol;
    editorState.prevRow = editorState.pixRow;
    const int oldHeight = editorState.curHeight;
    bool moved;
    switch (oldHeight) {
    case 8:
        moved = down ? switchHeight(16, 14) : switchHeight(14, 16);
        break;
    case 14:
        moved = down ? switchHeight(8, 16) : switchHeight(16, 8);
        break;
    case 16:
        moved = down ? switchHeight(14, 8) : switchHeight(8, 14);
        break;
    default:
        moved = false;
        break;
    }
    // The marks go with the current height: both tables anew.
    const uint16_t tableMode = glyphMarked ? redrawWhole : redrawCurrent;
    if (moved) {
        const int newHeight = editorState.curHeight;
        if (newHeight < oldHeight)
            editorState.pixRow = static_cast<uint16_t>(editorState.pixRow % newHeight);
        drawTable(newHeight, tableMode);
        drawGrid(newHeight, newHeight < oldHeight ? redrawMoved : redrawCurrent);
        drawFrames(newHeight);
    }
    drawTable(oldHeight, tableMode);
    drawGrid(oldHeight, oldHeight == 8 ? redrawCurrent : redrawMoved);
    drawFrames(oldHeight);
    drawCodePageList(statusRowOnly);
}

} // namespace

void setGlyphMark(GlyphMarked marked) { glyphMarked = marked; }

void emptyPattern(int x1, int y1, int x2, int y2) {
    setFillMask(solidFill);
    setColor(colourBlack);
    drawRect(rectFilled, x1, y1, x2, y2);
    setFillMask(hatchMask);
    setColor(colourRed);
    drawRect(rectFilled, x1, y1, x2, y2);
    setFillMask(solidFill);
}

void drawFrames(int height) {
    if (const ViewPlace* v = placeOf(height)) drawFramesOf(*v);
}
void drawTable(int height, uint16_t mode) {
    if (const ViewPlace* v = placeOf(height)) drawTableOf(*v, mode);
}
void drawGrid(int height, uint16_t mode) {
    if (const ViewPlace* v = placeOf(height)) drawGridOf(*v, mode);
}

void drawGridChanges(int height, const uint8_t* before) {
    if (const ViewPlace* v = placeOf(height)) drawGridChangesOf(*v, before);
}
void drawTableGlyph(int height) {
    if (const ViewPlace* v = placeOf(height)) drawTableGlyphOf(*v);
}

void drawFrames8() { drawFrames(8); }
void drawFrames14() { drawFrames(14); }
void drawFrames16() { drawFrames(16); }
void drawTable8(uint16_t mode) { drawTable(8, mode); }
void drawTable14(uint16_t mode) { drawTable(14, mode); }
void drawTable16(uint16_t mode) { drawTable(16, mode); }
void drawGrid8(uint16_t mode) { drawGrid(8, mode); }
void drawGrid14(uint16_t mode) { drawGrid(14, mode); }
void drawGrid16(uint16_t mode) { drawGrid(16, mode); }

namespace {
void bringPixelRowInRange() {
    if (editorState.pixRow >= editorState.curHeight) editorState.pixRow &= 7;
}
} // namespace

void selectCodePage() {
    editorState.prevCol = editorState.pixCol;
    editorState.prevRow = editorState.pixRow;
    const uint16_t height = editorState.curHeight;
    editorState.curHeight = heightShown(editorState.curCp, editorState.curHeight);
    // The cursor stays where it was on the same height; on another it starts in the first
    // eight rows, which every height has.
    if (editorState.curHeight != height) editorState.pixRow &= 7;
    bringPixelRowInRange();
    drawFrames8();
    drawFrames14();
    drawFrames16();
    drawCodePageList(withCodePageList);
    drawTable8(redrawWhole);
    drawTable14(redrawWhole);
    drawTable16(redrawWhole);
    drawGrid8(redrawWhole);
    drawGrid14(redrawWhole);
    drawGrid16(redrawWhole);
    drawTextLine();
}

void nextCodePage() {
    const int n = fontSet.fih->numCodepages;
    editorState.curCp = static_cast<uint16_t>((editorState.curCp + 1) % n);
    selectCodePage();
}

void prevCodePage() {
    const int n = fontSet.fih->numCodepages;
    editorState.curCp = static_cast<uint16_t>((editorState.curCp + n - 1) % n);
    selectCodePage();
}

void cycleHeightDown() { cycleHeight(true); }
void cycleHeightUp() { cycleHeight(false); }

void redrawScreen() {
    bringPixelRowInRange();
    drawTitle();
    drawMenu();
    drawCodePageList(withCodePageList);
    drawAllViews();
    drawTextLine();
}
