#include "app/app.h"
#include "edit/edit.h"
#include "edit/history.h"
#include "formats/codepage_map.h"
#include "formats/console_font.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "screen/layout.h"
#include "screen/menu.h"
#include "screen/text_line.h"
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

// An edit redraws only the pixels it changed, and the mark of unsaved changes on the status
// row where it comes or goes: seen in any window manager, and full screen, where no title is.
bool unsavedMarkStale() { return st.fileOpen && statusRowMarked() != fontSetModified(); }
void showUnsavedMark() {
    if (unsavedMarkStale()) drawCodePageList(statusRowOnly);
}

void editAndShow(PixelOp op) {
    endStroke(); // a key edit is a step of its own, even while a mouse button is held
    editPixel(op);
    drawGrid(st.curHeight, redrawCurrent);
    drawTable(st.curHeight, redrawPixel);
    showUnsavedMark();
}

void moveCharacter(int step) { selectCharacter(st.curChar + step); }

// A console font's glyph for a character, by the font's own table, on whichever page it is.
void findGlyphOf(char32_t ch) {
    const long glyph = glyphOfCharacter(heldConsoleFont, ch);
    if (glyph < 0) return;
    const int page = int(glyph / pageGlyphs), n = int(glyph % pageGlyphs);
    if (page >= fontSet.fih->numCodepages) return; // beyond the pages shown
    if (page == st.curCp) {
        if (n != st.curChar) selectCharacter(n);
        return;
    }
    st.prevChar = st.curChar;
    st.curChar = static_cast<uint16_t>(n);
    st.curCp = static_cast<uint16_t>(page);
    selectCodePage();
}

// A printable character typed by a key that no row takes: the code page's code for it
// becomes current, by the code page's own table, whatever the layout that typed it.
void findTypedCharacter() {
    const char* text = keyText();
    std::u32string typed;
    if (!*text || !decodeUtf8(text, typed) || typed.size() != 1) return;
    const char32_t ch = typed[0];
    if (ch <= 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0)) return; // Space and controls
    if (consoleFontHeld()) {
        findGlyphOf(ch);
        return;
    }
    const int code = codePageByte(fontSet.cpeh[st.curCp]->codepage, ch);
    if (code >= 0 && code != st.curChar) selectCharacter(code);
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

void selectCharacter(int n) {
    st.prevChar = st.curChar;
    st.curChar = static_cast<uint16_t>(n & 0xFF);
    drawGrid(8, redrawWhole);
    drawGrid(14, redrawWhole);
    drawGrid(16, redrawWhole);
    drawTable(st.curHeight, redrawMoved);
}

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
    clearTitleNotice();
    const uint8_t mods = keyModifiers();
    if (st.mousePresent) mouseHide();
    bool taken = false;
    for (const Command& c : commandTable) {
        if (!keyMatches(c, st.lastKey, mods)) continue;
        taken = true;
        if (!c.needsFontSet || st.fileOpen) c.run();
        break;
    }
    if (!taken && st.fileOpen) findTypedCharacter();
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
        // After the strokes, pastes and transforms too; nothing is drawn under the pointer.
        if (unsavedMarkStale() || textLineStale()) {
            const bool pointer = st.mousePresent && st.pointerShown;
            if (pointer) mouseHide();
            showUnsavedMark();
            if (textLineStale()) drawTextLine();
            if (pointer) mouseShow();
        }
        showWindowTitle();
    }
}
