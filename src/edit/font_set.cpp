#include "edit/edit.h"
#include "edit/history.h"
#include "formats/console_font.h"
#include "formats/font_file.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "screen/dialog.h"

#include <cstdio>

void dropFontSet() {
    freeFontSet(freeEverything, 0, 0);
    forgetConsoleFont();
    heldLeftOut.clear();
    clearHistory();
}

int16_t refusedInConsoleFont(const char* why) {
    if (!consoleFontHeld()) return 0;
    std::snprintf(message, messageSize, "318:%s\n", why);
    return 318;
}

bool mayDropFontSet() { return !fontSetModified() || askDropChanges(); }

int16_t openFontSet(int16_t (*build)()) {
    // A console font held goes aside with its font set, and comes back with it.
    ConsoleFont asideFont = std::move(heldConsoleFont);
    std::vector<std::string> asideLeftOut = std::move(heldLeftOut);
    forgetConsoleFont();
    heldLeftOut.clear();
    holdFontSetAside();
    const int16_t result = build();
    if (result == promptEscaped) {
        bringFontSetBack();
        heldConsoleFont = std::move(asideFont);
        heldLeftOut = std::move(asideLeftOut);
        return result;
    }
    dropFontSetAside();
    editorState.fileOpen = result == 0 ? 1 : 0;
    if (result == 0) {
        editorState.curCp = 0;
        if (const uint16_t height = firstHeight(0)) editorState.curHeight = height;
        editorState.pixRow &= 7; // a font set of its own: the cursor in rows every height has
    }
    return result;
}
