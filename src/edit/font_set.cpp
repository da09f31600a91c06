#include "edit/edit.h"
#include "edit/history.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "screen/dialog.h"

#include <cstdio>
#include <utility>

void dropFontSet() { openDocument = OpenDocument{}; }

int16_t refusedInConsoleFont(const char* why) {
    if (!consoleFontHeld()) return 0;
    std::snprintf(message, messageSize, "318:%s\n", why);
    return 318;
}

bool mayDropFontSet() { return !fontSetModified() || askDropChanges(); }

int16_t openFontSet(int16_t (*build)()) {
    // The document open waits aside, whole, while build makes the next one in its place.
    OpenDocument aside = std::exchange(openDocument, OpenDocument{});
    const int16_t result = build();
    if (result == promptEscaped) {
        openDocument = std::move(aside);
        return result;
    }
    editorState.fileOpen = result == 0 ? 1 : 0;
    if (result == 0) {
        editorState.curCp = 0;
        if (const uint16_t height = firstHeight(0)) editorState.curHeight = height;
        editorState.pixRow &= 7; // a font set of its own: the cursor in rows every height has
    }
    return result;
}
