#include "app/app.h"
#include "edit/edit.h"
#include "edit/history.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/menu.h"
#include "screen/views.h"

namespace {

EditorState& st = editorState;

void movePixelCursor(int dCol, int dRow) {
    const uint16_t h = st.curHeight;
    st.prevRow = st.pixRow;
    st.prevCol = st.pixCol;
    if (dRow) st.pixRow = static_cast<uint16_t>((st.pixRow + h + dRow) % h);
    if (dCol) st.pixCol = static_cast<uint16_t>((st.pixCol + dCol) & 7);
    drawGrid(h, redrawMoved);
}

void editAndShow(PixelOp op) {
    endStroke(); // a key edit is a step of its own, even while a mouse button is held
    editPixel(op);
    drawGrid(st.curHeight, redrawCurrent);
    drawTable(st.curHeight, redrawPixel);
}

void moveCharacter(int step) {
    st.prevChar = st.curChar;
    st.curChar = (st.curChar + step) & 0xFF;
    drawGrid(8, redrawWhole);
    drawGrid(14, redrawWhole);
    drawGrid(16, redrawWhole);
    drawTable(st.curHeight, redrawMoved);
}

bool keyMatches(const Command& c, uint16_t code, uint8_t mods) {
    if (c.ch != anyChar) {
        if (c.ch != charOf(code) || c.mods != mods) return false;
    } else if (c.scan != scanOf(code) || c.scan == scanNone) {
        return false;
    }
    return c.mode == keyInBothModes || (c.mode == keyInTableMode) == (st.tableMode != 0);
}

} // namespace

void pixelCursorUp() { movePixelCursor(0, -1); }
void pixelCursorDown() { movePixelCursor(0, 1); }
void pixelCursorLeft() { movePixelCursor(-1, 0); }
void pixelCursorRight() { movePixelCursor(1, 0); }
void invertPixelKey() { editAndShow(pixelInvert); }
void setPixelKey() { editAndShow(pixelSet); }
void clearPixelKey() { editAndShow(pixelClear); }
void characterUp() { moveCharacter(-16); }
void characterDown() { moveCharacter(16); }
void characterLeft() { moveCharacter(-1); }
void characterRight() { moveCharacter(1); }

void switchMode() {
    st.tableMode = st.tableMode ? 0 : 1;
    drawFrames(st.curHeight);
}

void handleKey() {
    st.lastKey = readKey();
    const uint8_t mods = keyModifiers();
    if (st.mousePresent) mouseHide();
    for (const Command& c : commandTable) {
        if (!keyMatches(c, st.lastKey, mods)) continue;
        if (!c.needsFontSet || st.fileOpen) c.run();
        break;
    }
    // Type-ahead and auto-repeat would queue redraws behind a slow pass, and a word typed for
    // one command must never answer the next one's prompt.
    while (keyWaiting())
        readKey();
    consoleReset();
    if (st.mousePresent && st.pointerShown) mouseShow();
}

void runEditor() {
    for (;;) {
        checkEndSignal();
        if (keyWaiting())
            handleKey();
        else if (st.mousePresent)
            handleMouse();
        showWindowTitle();
    }
}
