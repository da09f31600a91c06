#include "fileio/commands.h"

#include "edit/edit.h"
#include "edit/history.h"
#include "fileio/loader.h"
#include "fileio/writer.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <cstdio>

// A name too long for fileName is refused whole: its first bytes would name another file.
int16_t loadPrompt() {
    if (prompt("Filename", fileName)) return loadFontFile();
    std::snprintf(message, messageSize, "100:No valid file at this path\n");
    return 100;
}

int16_t savePrompt() {
    if (!prompt("Filename", fileName)) {
        std::snprintf(message, messageSize, "200:Cannot create file at this path\n");
        return 200;
    }
    const int16_t result = saveFontFile();
    if (result == 0) markFontSetSaved();
    return result;
}

std::string missingBytesNotice() {
    return std::string(fileName) + " ends early: " + std::to_string(loadMissingBytes) +
           (loadMissingBytes == 1 ? " byte" : " bytes") + " missing, shown blank\n";
}

namespace {

int16_t loadUntilGivenUp() {
    const int16_t result = attemptUntilGivenUp("CPI file not loaded", loadPrompt);
    // A cut-off file loads with the rest blank; saying so keeps it from being saved back
    // unnoticed as a damaged font.
    if (result == 0 && loadMissingBytes > 0)
        messageBox("CPI file ends early", missingBytesNotice().c_str(), dialogAnyKey);
    return result;
}

} // namespace

void cmdLoad() {
    if (!mayDropFontSet()) return;
    drawCommandLabel("load");
    lastError = openFontSet(loadUntilGivenUp);
    editorState.curCp = 0; // after an abandoned load too, which keeps the height as it was
    redrawScreen();
}

void cmdSave() {
    drawCommandLabel("save");
    lastError = attemptUntilGivenUp("CPI file not saved", savePrompt);
    redrawScreen();
}
