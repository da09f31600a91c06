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

int16_t deleteCodePage() {
    if (const int16_t refused = refusedInConsoleFont(pagesKept)) return refused;
    if (fontSet.fih->numCodepages <= 1) {
        std::snprintf(message, messageSize, "317:Last codepage\n");
        return 317;
    }
    // The code page goes to the history, which keeps it for an undo.
    const int cur = editorState.curCp;
    notePageRemoved(cur, takePage(cur));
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
