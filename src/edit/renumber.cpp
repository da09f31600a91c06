#include "edit/edit.h"
#include "edit/history.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <cstdio>

int16_t renumberCodePage() {
    if (const int16_t refused = refusedInConsoleFont(pagesKept)) return refused;
    char answer[256];
    if (prompt("Codepage number", answer) == wordEscaped) return promptEscaped;
    const uint16_t number = wordValue(answer);
    const int cur = editorState.curCp;
    for (int i = 0; i < fontSet.fih->numCodepages; i++) {
        if (i != cur && fontSet.cpeh[i]->codepage == number) {
            std::snprintf(message, messageSize, "314:cp%03u already in CPEH[%u]\n",
                          unsigned{number}, unsigned(i));
            return 314;
        }
    }
    const uint16_t old = fontSet.cpeh[cur]->codepage;
    fontSet.cpeh[cur]->codepage = number;
    if (number != old) noteRenumbered(cur, old, number);
    return 0;
}

void cmdNumber() {
    drawCommandLabel("number");
    const int16_t result = renumberCodePage();
    if (result != promptEscaped) lastError = result;
    if (result != 0 && result != promptEscaped)
        messageBox("Number not changed", message, dialogAnyKey);
    redrawScreen();
}
