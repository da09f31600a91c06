#include "edit/edit.h"
#include "model/alloc.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/layout.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <cstdio>

namespace {

// Entry `to` of every per-code-page table takes entry `from`'s pointers and flags.
void moveEntry(int to, int from) {
    fontSet.cpeh[to] = fontSet.cpeh[from];
    fontSet.cpih[to] = fontSet.cpih[from];
    for (int s = 0; s < maxFonts; s++)
        fontSet.sfh[to][s] = fontSet.sfh[from][s];
    fontSet.sfb16[to] = fontSet.sfb16[from];
    fontSet.sfb14[to] = fontSet.sfb14[from];
    fontSet.sfb8[to] = fontSet.sfb8[from];
    fontSet.has16[to] = fontSet.has16[from];
    fontSet.has14[to] = fontSet.has14[from];
    fontSet.has8[to] = fontSet.has8[from];
}

} // namespace

int16_t deleteCodePage() {
    if (fontSet.fih->numCodepages <= 1) {
        std::snprintf(message, messageSize, "317:Last codepage\n");
        return 317;
    }
    const int cur = editorState.curCp;
    for (int k = 0; k < fontSet.cpih[cur]->numFonts; k++) {
        SFH*& header = fontSet.sfh[cur][k];
        if (uint8_t** bitmap = bitmapSlot(cur, header->height)) {
            fontRelease(*bitmap);
            *bitmap = nullptr;
        }
        fontRelease(header);
        header = nullptr;
    }
    fontRelease(fontSet.cpih[cur]);
    fontRelease(fontSet.cpeh[cur]);
    const int n = --fontSet.fih->numCodepages;
    for (int i = cur; i < n; i++)
        moveEntry(i, i + 1);
    emptyCodePageEntry(n);
    std::snprintf(message, messageSize, "0:OK");
    return 0;
}

void cmdDelCP() {
    drawCommandLabel("delCP");
    lastError = deleteCodePage();
    if (lastError != 0) messageBox("Codepage not deleted", message, dialogAnyKey);
    layoutOffsets();
    editorState.curCp = static_cast<uint16_t>(editorState.curCp % fontSet.fih->numCodepages);
    drawTitle();
    drawMenu();
    selectCodePage();
}
