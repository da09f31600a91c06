#include "edit/edit.h"
#include "edit/history.h"
#include "edit/records.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/layout.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <cstdio>

namespace {

// The three deleters differ only in the height, which the slot's header names; this is their
// common body. The font goes to the history, which keeps it for an undo.
int16_t removeFont(int slot) {
    const int cp = editorState.curCp;
    noteFontRemoved(cp, slot, takeFont(cp, slot));
    std::snprintf(message, messageSize, "0:OK\n");
    return 0;
}

} // namespace

int16_t deleteFont8(int16_t slot) { return removeFont(slot); }
int16_t deleteFont14(int16_t slot) { return removeFont(slot); }
int16_t deleteFont16(int16_t slot) { return removeFont(slot); }

int16_t deleteFont() {
    const unsigned cp = editorState.curCp;
    const unsigned height = editorState.curHeight;
    const CPIH* info = fontSet.cpih[cp];
    if (info->numFonts <= 1) {
        std::snprintf(message, messageSize, "315:Last font in CPIH[%u]\n", cp);
        return 315;
    }
    int slot = -1;
    for (int k = 0; k < info->numFonts; k++) {
        if (fontSet.sfh[cp][k]->height == height) {
            slot = k;
            break;
        }
    }
    // A height the code page lacks is as unknown here as one that does not exist at all.
    if (slot >= 0) {
        switch (height) {
        case 16:
            return deleteFont16(static_cast<int16_t>(slot));
        case 14:
            return deleteFont14(static_cast<int16_t>(slot));
        case 8:
            return deleteFont8(static_cast<int16_t>(slot));
        default:
            break;
        }
    }
    std::snprintf(message, messageSize, "510:%u ***?\n", height);
    return 510;
}

void cmdDelF() {
    drawCommandLabel("delF");
    lastError = deleteFont();
    if (lastError != 0) messageBox("Font not deleted", message, dialogAnyKey);
    layoutOffsets();
    drawTitle();
    drawMenu();
    selectCodePage();
}
