#include "app/app.h"
#include "edit/edit.h"
#include "edit/history.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/menu.h"
#include "screen/views.h"

namespace {

EditorState& st = editorState;

// A grid takes the pointer with no button down, a table while a button is down, and the other
// regions only on the pass where a button goes down.
enum Buttons { any, held, press };
enum Action { gridHit, tableHit, cpList, cpField, heightField };

// Both ends of each range belong to the region: 192 to 223 is 32 pixels.
struct Region {
    int x1, x2, y1, y2;
    bool needsFile;
    int height; // the flag of the current code page this height needs; 0 for none
    Buttons buttons;
    Action action;
};

constexpr Region gridRegion(int h) {
    const ViewPlace& v = *placeOf(h);
    return {v.gx, gridRight(v), v.gy, gridBottom(v), true, h, any, gridHit};
}
constexpr Region tableRegion(int h) {
    const ViewPlace& v = *placeOf(h);
    return {v.tx, tableRight(v), v.ty, tableBottom(v), true, h, held, tableHit};
}

// Tested in this order, then the menu bar's items; the first that holds takes the pass.
// clang-format off
constexpr Region regions[] = {
    gridRegion(8), gridRegion(14), gridRegion(16),
    tableRegion(8), tableRegion(14), tableRegion(16),
    {cpListX, cpListX + cpListColumns * cpCellWidth - 1,
     cpListY, cpListY + cpListRows * cpCellHeight - 1, true, 0, press, cpList},
    {128, 183, 0, 7, true, 0, press, cpField},
    {192, 223, 0, 7, true, 0, press, heightField},
};
// clang-format on
constexpr int menuTop = 472, menuBottom = 479;

bool buttonsHold(Buttons b) {
    switch (b) {
    case any:
        return true;
    case held:
        return st.mouseButtons != 0;
    case press:
        // A second button added to a held one is no new press: buttons going from 1 to 3 fail
        // here.
        return st.mouseButtons != 0 && st.prevButtons == 0;
    }
    return false;
}

bool holds(const Region& r) {
    if (st.mouseX < r.x1 || st.mouseX > r.x2 || st.mouseY < r.y1 || st.mouseY > r.y2) return false;
    // This comes before the height test, which asks about the current code page and so needs a
    // font set.
    if (r.needsFile && !st.fileOpen) return false;
    if (r.height && !hasHeight(st.curCp, r.height)) return false;
    return buttonsHold(r.buttons);
}

// A press on a menu bar item; nullptr for none.
const Command* pressedItem() {
    if (st.mouseY < menuTop || st.mouseY > menuBottom || !buttonsHold(press)) return nullptr;
    for (const Command& c : commandTable) {
        if (!c.item || st.mouseX < itemLeft(c) || st.mouseX > itemRight(c)) continue;
        // The item under the pointer ends the search even when it cannot run; the pass then counts
        // as touching nothing.
        return c.needsFontSet && !st.fileOpen ? nullptr : &c;
    }
    return nullptr;
}

// Cleared by handleMouse before each pass and set by invertOnEntry, to tell handleMouse whether
// the place of the last inversion still counts.
bool invertingThisPass;

// The held middle button inverts once as it goes down over a pixel and once for every pixel
// it enters, never again while it rests: on every pass it would flip the pixel by chance.
void invertOnEntry(int h) {
    // Holding the button on column 3, row 5 inverts once; later passes there find everything
    // equal, and moving to column 4 inverts again. The height is compared as well, since the same
    // column and row in another grid is another pixel.
    const bool entered = !(st.prevButtons & 4) || st.invertedHeight != h ||
                         st.invertedCol != st.pixCol || st.invertedRow != st.pixRow;
    if (entered) editPixel(pixelInvert);
    invertingThisPass = true;
    st.invertedHeight = static_cast<uint16_t>(h);
    st.invertedCol = st.pixCol;
    st.invertedRow = st.pixRow;
}

void onGrid(int h) {
    st.savedMode = st.tableMode;
    st.savedHeight = st.curHeight;
    st.prevCol = st.pixCol;
    st.prevRow = st.pixRow;
    // A glyph pixel is drawn 16 screen pixels wide and high: an offset of 40 across and 100 down
    // is column 2, row 6. The region test has already ruled out negative offsets.
    st.pixCol = (st.mouseX - placeOf(h)->gx) / 16;
    st.pixRow = (st.mouseY - placeOf(h)->gy) / 16;
    // Position and height have to be set before editPixel, which is given only the operation.
    st.curHeight = h;
    st.tableMode = 0;
    const bool down = st.mouseButtons != 0;
    if (down) {
        beginStroke(); // until the buttons are released, every pixel passed is one step
        // With several buttons down, left wins over right and right over middle.
        if (st.mouseButtons & 1)
            editPixel(pixelSet);
        else if (st.mouseButtons & 2)
            editPixel(pixelClear);
        else if (st.mouseButtons & 4)
            invertOnEntry(h);
        drawTable(h, redrawPixel);
    }
    const int o = st.savedHeight;
    if (o != h || st.savedMode != 0) drawFrames(h);
    const bool samePixel = st.pixCol == st.prevCol && st.pixRow == st.prevRow;
    // Compares column and row only, so a move to the same place in another grid lands here and is
    // told apart by height.
    if (samePixel) {
        if (o != h) {
            drawTable(o, redrawCurrent);
            drawFrames(o);
            drawGrid(h, redrawCurrent);
            drawGrid(o, redrawCurrent);
            drawTable(h, redrawCurrent);
            drawCodePageList(withCodePageList);
        }
        // The pointer has not moved, but the held button may have changed the pixel.
        if (down) drawGrid(h, redrawCurrent);
    } else if (o == h) {
        drawGrid(h, redrawMoved);
    } else {
        drawTable(o, redrawMoved);
        drawFrames(o);
        drawGrid(h, redrawCurrent);
        drawGrid(o, redrawMoved);
        drawTable(h, redrawCurrent);
        drawCodePageList(withCodePageList);
    }
}

void onTable(int h) {
    st.savedHeight = st.curHeight;
    st.prevChar = st.curChar;
    st.savedMode = st.tableMode;
    st.curHeight = h;
    // Brings the row into the new height: row 15 becomes 1 at height 14 and 7 at height 8. The
    // mask works only for powers of two, so 14 needs the remainder.
    st.pixRow = h == 14 ? st.pixRow % 14 : st.pixRow & (h - 1);
    st.tableMode = 1;
    // Sixteen characters to a row, each 8 wide and h high: at height 14, an offset of 70 across
    // and 30 down is 2 * 16 + 8 = 40.
    st.curChar = ((st.mouseY - placeOf(h)->ty) / h) * 16 + (st.mouseX - placeOf(h)->tx) / 8;
    const int o = st.savedHeight;
    const bool sameChar = st.curChar == st.prevChar;
    // A button held at rest on one character comes here on every pass and redraws nothing once
    // table mode is on.
    if (sameChar && o == h) {
        if (st.savedMode == 0) drawFrames(h);
    } else if (sameChar) {
        drawFrames(o);
        drawFrames(h);
        drawTable(o, redrawCurrent);
        drawGrid(o, redrawCurrent);
        drawTable(h, redrawCurrent);
        drawGrid(h, redrawCurrent);
        drawCodePageList(withCodePageList);
    } else {
        // All three grids show the current character, so each changes with it, whichever table was
        // used.
        drawGrid(8, redrawWhole);
        drawGrid(14, redrawWhole);
        drawGrid(16, redrawWhole);
        if (o == h) {
            drawTable(h, redrawMoved);
            if (st.savedMode == 0) drawFrames(h);
        } else {
            drawTable(o, redrawMoved);
            drawFrames(o);
            drawFrames(h);
            drawTable(h, redrawCurrent);
            drawCodePageList(withCodePageList);
        }
    }
}

void onCodePageList() {
    const int cell = ((st.mouseY - cpListY) / cpCellHeight) * cpListColumns +
                     (st.mouseX - cpListX) / cpCellWidth;
    // Cells beyond the last code page are empty, and a press there changes nothing.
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
        // Any button other than the left goes the other way, the middle one included.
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
    }
}

void pointerPass() {
    for (const Region& r : regions) {
        if (!holds(r)) continue;
        mouseHide();
        // The key handler and the main loop show the pointer again only if this is set, so it
        // stays hidden over a grid while keys are used.
        st.pointerShown = 0;
        act(r);
        return;
    }
    if (const Command* item = pressedItem()) {
        mouseHide();
        st.pointerShown = 0;
        item->run();
        consoleReset(); // what the command's prompts left unread is not for the next one
        return;
    }
    st.pointerShown = 1;
    mouseShow();
}

} // namespace

void handleMouse() {
    st.prevButtons = st.mouseButtons;
    mouseRead(&st.mouseX, &st.mouseY, &st.mouseButtons);
    if (st.mouseButtons == 0) endStroke();
    // A press is the next action: what the title said of the last key is past.
    if (st.mouseButtons & ~st.prevButtons) clearTitleNotice();
    invertingThisPass = false;
    pointerPass();
    // Only a pass that goes on inverting keeps the place of the last inversion.
    if (!invertingThisPass) st.invertedHeight = 0;
}
