#include "app/app.h"
#include "app/editor_state.h"
#include "edit/edit.h"
#include "fileio/commands.h"
#include "model/fontset.h"
#include "platform/platform.h"
#include "screen/views.h"

namespace {

EditorState& st = editorState;

void movePixelCursor(uint16_t scan) {
    const uint16_t h = st.curHeight;
    st.prevRow = st.pixRow;
    st.prevCol = st.pixCol;
    switch (scan) {
    case 0x48:
        st.pixRow = (st.pixRow + h - 1) % h;
        break;
    case 0x50:
        st.pixRow = (st.pixRow + 1) % h;
        break;
    case 0x4B:
        st.pixCol = (st.pixCol - 1) & 7;
        break;
    case 0x4D:
        st.pixCol = (st.pixCol + 1) & 7;
        break;
    }
    drawGrid(h, 2);
}

void editAndShow(PixelOp op) {
    editPixel(op);
    drawGrid(st.curHeight, 1);
    drawTable(st.curHeight, 3);
}

// Returns whether the key was one of grid mode's.
bool gridKey(uint16_t scan) {
    switch (scan) {
    case 0x48:
    case 0x50:
    case 0x4B:
    case 0x4D:
        movePixelCursor(scan);
        return true;
    case 0x39:
        editAndShow(pixelInvert);
        return true;
    case 0x0E:
        editAndShow(pixelClear);
        return true;
    case 0x1C:
        editAndShow(pixelSet);
        return true;
    default:
        return false;
    }
}

bool tableKey(uint16_t scan) {
    int step;
    switch (scan) {
    case 0x48:
        step = -16;
        break;
    case 0x50:
        step = 16;
        break;
    case 0x4B:
        step = -1;
        break;
    case 0x4D:
        step = 1;
        break;
    default:
        return false;
    }
    st.prevChar = st.curChar;
    st.curChar = (st.curChar + step) & 0xFF;
    drawGrid(8, 0);
    drawGrid(14, 0);
    drawGrid(16, 0);
    drawTable(st.curHeight, 2);
    return true;
}

void commonKey(uint16_t scan) {
    const bool open = st.fileOpen;
    switch (scan) {
    case 0x0F:
        if (!open) return;
        st.tableMode = st.tableMode ? 0 : 1;
        drawFrames(st.curHeight);
        return;
    case 0x51:
        if (open) nextCodePage();
        return;
    case 0x49:
        if (open) prevCodePage();
        return;
    case 0x47:
        if (open) cycleHeightDown();
        return;
    case 0x4F:
        if (open) cycleHeightUp();
        return;
    case 0x3B:
        cmdNew();
        return;
    case 0x3C:
        if (open) cmdSave();
        return;
    case 0x3D:
        cmdLoad();
        return;
    case 0x3E:
        if (open) cmdUse();
        return;
    case 0x3F:
        if (open) cmdNumber();
        return;
    case 0x40:
        if (open) cmdNewF();
        return;
    case 0x41:
        if (open) cmdNewCP();
        return;
    case 0x42:
        if (open) cmdDelF();
        return;
    case 0x43:
        if (open) cmdDelCP();
        return;
    case 0x44:
        cmdEnd();
    default:
        return;
    }
}

} // namespace

void editPixel(PixelOp op) {
    const uint16_t h = st.curHeight;
    uint8_t* bitmap = bitmapOf(st.curCp, h);
    if (!bitmap) return;
    uint8_t& row = bitmap[st.curChar * h + st.pixRow];
    const uint8_t mask = 0x80 >> st.pixCol;
    switch (op) {
    case pixelSet:
        row |= mask;
        break;
    case pixelClear:
        row &= ~mask;
        break;
    case pixelInvert:
        row ^= mask;
        break;
    }
}

void handleKey() {
    st.lastKey = readKey();
    if (st.mousePresent) mouseHide();
    const uint16_t scan = st.lastKey >> 8;
    // A key has one scan code, so a mode key never reaches the common table with a meaning.
    const bool handled = st.fileOpen && (st.tableMode == 0 ? gridKey(scan) : tableKey(scan));
    if (!handled) commonKey(scan);
    // Type-ahead and auto-repeat would queue redraws behind a slow pass.
    while (keyWaiting())
        readKey();
    if (st.mousePresent && st.pointerShown) mouseShow();
}

void runEditor() {
    for (;;) {
        if (keyWaiting())
            handleKey();
        else if (st.mousePresent)
            handleMouse();
    }
}
