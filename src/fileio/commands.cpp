#include "fileio/commands.h"

#include "edit/edit.h"
#include "fileio/loader.h"
#include "fileio/writer.h"
#include "model/editor_state.h"
#include "model/fontset.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/menu.h"
#include "screen/views.h"

int16_t loadPrompt() {
    prompt("Filename", fileName);
    return loadFontFile();
}

int16_t savePrompt() {
    prompt("Filename", fileName);
    return saveFontFile();
}

void cmdLoad() {
    drawCommandLabel("load");
    dropFontSet();
    lastError = loadPrompt();
    while (lastError != 0) {
        if (messageBox("CPI file not loaded", message, dialogYesNo) == answerNo) break;
        lastError = loadPrompt();
    }
    editorState.fileOpen = lastError == 0 ? 1 : 0;
    editorState.curCp = 0;
    // After an abandoned load no flag is set and the height stays.
    if (const uint16_t height = firstHeight(0)) editorState.curHeight = height;
    redrawScreen();
}

void cmdSave() {
    drawCommandLabel("save");
    lastError = savePrompt();
    while (lastError != 0) {
        if (messageBox("CPI file not saved", message, dialogYesNo) == answerNo) break;
        lastError = savePrompt();
    }
    redrawScreen();
}
