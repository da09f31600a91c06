#include "edit/edit.h"
#include "edit/history.h"
#include "model/document.h"
#include "model/editor_state.h"

void editPixel(PixelOp op) {
    const EditorState& st = editorState;
    const uint16_t h = st.curHeight;
    uint8_t* bitmap = bitmapOf(st.curCp, h);
    if (!bitmap) return;
    glyphWillChange(st.curCp, h, st.curChar);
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
    glyphChanged(st.curCp, h, st.curChar);
}
