#include "app/app.h"
#include "app/editor_state.h"
#include "edit/edit.h"
#include "fileio/commands.h"
#include "model/fontset.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/views.h"

namespace {

EditorState& st = editorState;

enum Buttons { any, held, press };
enum Action { gridHit, tableHit, cpList, cpField, heightField, menuItem };

struct Region {
    int x1, x2, y1, y2;
    bool needsFile;
    int height; // the flag of the current code page this height needs; 0 for none
    Buttons buttons;
    Action action;
    void (*command)();
};

// Tested in this order; the first that holds takes the pass.
const Region regions[] = {
    {16, 143, 32, 159, true, 8, any, gridHit, nullptr},
    {16, 143, 224, 447, true, 14, any, gridHit, nullptr},
    {336, 463, 112, 367, true, 16, any, gridHit, nullptr},
    {176, 303, 32, 159, true, 8, held, tableHit, nullptr},
    {176, 303, 224, 447, true, 14, held, tableHit, nullptr},
    {496, 623, 112, 367, true, 16, held, tableHit, nullptr},
    {328, 615, 16, 39, true, 0, press, cpList, nullptr},
    {128, 183, 0, 7, true, 0, press, cpField, nullptr},
    {192, 223, 0, 7, true, 0, press, heightField, nullptr},
    {0, 39, 472, 479, false, 0, press, menuItem, cmdNew},
    {56, 103, 472, 479, true, 0, press, menuItem, cmdSave},
    {120, 167, 472, 479, false, 0, press, menuItem, cmdLoad},
    {184, 223, 472, 479, true, 0, press, menuItem, cmdUse},
    {240, 303, 472, 479, true, 0, press, menuItem, cmdNumber},
    {320, 367, 472, 479, true, 0, press, menuItem, cmdNewF},
    {384, 439, 472, 479, true, 0, press, menuItem, cmdNewCP},
    {456, 503, 472, 479, true, 0, press, menuItem, cmdDelF},
    {520, 575, 472, 479, true, 0, press, menuItem, cmdDelCP},
    {592, 639, 472, 479, false, 0, press, menuItem, cmdEnd},
};

// Origins of the grid and table of each height.
int gridX(int h) { return h == 16 ? 336 : 16; }
int gridY(int h) { return h == 8 ? 32 : h == 14 ? 224 : 112; }
int tableX(int h) { return h == 16 ? 496 : 176; }
int tableY(int h) { return gridY(h); }

bool holds(const Region& r) {
    if (st.mouseX < r.x1 || st.mouseX > r.x2 || st.mouseY < r.y1 || st.mouseY > r.y2) return false;
    if (r.needsFile && !st.fileOpen) return false;
    if (r.height && !hasHeight(st.curCp, r.height)) return false;
    switch (r.buttons) {
    case any:
        return true;
    case held:
        return st.mouseButtons != 0;
    case press:
        return st.mouseButtons != 0 && st.prevButtons == 0;
    }
    return false;
}

void onGrid(int h) {
    st.savedMode = st.tableMode;
    st.savedHeight = st.curHeight;
    st.prevCol = st.pixCol;
    st.prevRow = st.pixRow;
    st.pixCol = (st.mouseX - gridX(h)) / 16;
    st.pixRow = (st.mouseY - gridY(h)) / 16;
    st.curHeight = h;
    st.tableMode = 0;
    const bool down = st.mouseButtons != 0;
    if (down) {
        if (st.mouseButtons & 1)
            editPixel(pixelSet);
        else if (st.mouseButtons & 2)
            editPixel(pixelClear);
        else if (st.mouseButtons & 4)
            editPixel(pixelInvert);
        drawTable(h, 3);
    }
    const int o = st.savedHeight;
    if (o != h || st.savedMode != 0) drawFrames(h);
    const bool samePixel = st.pixCol == st.prevCol && st.pixRow == st.prevRow;
    if (samePixel) {
        if (o != h) {
            drawTable(o, 1);
            drawFrames(o);
            drawGrid(h, 1);
            drawGrid(o, 1);
            drawTable(h, 1);
            drawCodePageList(0);
        }
        if (down) drawGrid(h, 1);
    } else if (o == h) {
        drawGrid(h, 2);
    } else {
        drawTable(o, 2);
        drawFrames(o);
        drawGrid(h, 1);
        drawGrid(o, 2);
        drawTable(h, 1);
        drawCodePageList(0);
    }
}

void onTable(int h) {
    st.savedHeight = st.curHeight;
    st.prevChar = st.curChar;
    st.savedMode = st.tableMode;
    st.curHeight = h;
    st.pixRow = h == 14 ? st.pixRow % 14 : st.pixRow & (h - 1);
    st.tableMode = 1;
    st.curChar = ((st.mouseY - tableY(h)) / h) * 16 + (st.mouseX - tableX(h)) / 8;
    const int o = st.savedHeight;
    const bool sameChar = st.curChar == st.prevChar;
    if (sameChar && o == h) {
        if (st.savedMode == 0) drawFrames(h);
    } else if (sameChar) {
        drawFrames(o);
        drawFrames(h);
        drawTable(o, 1);
        drawGrid(o, 1);
        drawTable(h, 1);
        drawGrid(h, 1);
        drawCodePageList(0);
    } else {
        drawGrid(8, 0);
        drawGrid(14, 0);
        drawGrid(16, 0);
        if (o == h) {
            drawTable(h, 2);
            if (st.savedMode == 0) drawFrames(h);
        } else {
            drawTable(o, 2);
            drawFrames(o);
            drawFrames(h);
            drawTable(h, 1);
            drawCodePageList(0);
        }
    }
}

void onCodePageList() {
    const int cell = ((st.mouseY - 16) / 8) * 6 + (st.mouseX - 328) / 48;
    if (cell < fontSet.fih->numCodepages) {
        st.curCp = cell;
        selectCodePage();
    }
}

void act(const Region& r) {
    switch (r.action) {
    case gridHit:
        onGrid(r.height);
        break;
    case tableHit:
        onTable(r.height);
        break;
    case cpList:
        onCodePageList();
        break;
    case cpField:
        if (st.mouseButtons & 1)
            nextCodePage();
        else
            prevCodePage();
        break;
    case heightField:
        if (st.mouseButtons & 1)
            cycleHeightUp();
        else
            cycleHeightDown();
        break;
    case menuItem:
        r.command();
        break;
    }
}

} // namespace

void handleMouse() {
    st.prevButtons = st.mouseButtons;
    mouseRead(&st.mouseX, &st.mouseY, &st.mouseButtons);
    for (const Region& r : regions) {
        if (!holds(r)) continue;
        mouseHide();
        st.pointerShown = 0;
        act(r);
        return;
    }
    st.pointerShown = 1;
    mouseShow();
}
