#include "edit/edit.h"
#include "edit/history.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "screen/dialog.h"

void dropFontSet() {
    freeFontSet(freeEverything, 0, 0);
    clearHistory();
}

bool mayDropFontSet() { return !fontSetModified() || askDropChanges(); }

int16_t openFontSet(int16_t (*build)()) {
    holdFontSetAside();
    const int16_t result = build();
    if (result == promptEscaped) {
        bringFontSetBack();
        return result;
    }
    dropFontSetAside();
    editorState.fileOpen = result == 0 ? 1 : 0;
    if (result == 0) {
        editorState.curCp = 0;
        if (const uint16_t height = firstHeight(0)) editorState.curHeight = height;
    }
    return result;
}
