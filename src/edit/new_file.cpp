#include "edit/edit.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/font_format.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <cstdio>

int16_t newFontSet(uint16_t firstCodepage, int16_t height) {
    FFH* header = static_cast<FFH*>(fontAlloc(sizeof(FFH)));
    if (!header) {
        std::snprintf(message, messageSize, "316:Not enough memory for FFH\n");
        return 316;
    }
    initFileHeader(*header);
    fontSet.ffh = header;
    FIH* info = static_cast<FIH*>(fontAlloc(sizeof(FIH)));
    if (!info) {
        std::snprintf(message, messageSize, "316:Not enough memory for FIH\n");
        freeFontSet(freeHeader, 0, 0);
        return 316;
    }
    info->numCodepages = 0;
    fontSet.fih = info;
    const int16_t result = addCodePage(firstCodepage, height);
    if (result != 0) {
        freeFontSet(freeInfo, 0, 0);
        return result;
    }
    layoutOffsets();
    std::snprintf(message, messageSize, "0:Ok");
    return 0;
}

int16_t askNewFontSet() {
    char answer[256];
    if (prompt("First codepage number:", answer) == wordEscaped) return promptEscaped;
    const uint16_t number = wordValue(answer);
    int16_t height;
    if (const int16_t refused = askInitialHeight(height)) return refused;
    return newFontSet(number, height);
}

void cmdNew() {
    if (!mayDropFontSet()) return;
    drawCommandLabel("new");
    const int16_t result =
        openFontSet([] { return attemptUntilGivenUp("CPI not created", askNewFontSet); });
    if (result != promptEscaped) lastError = result;
    if (result == 0) {
        std::snprintf(fileName, nameSize, "new CPI");
        fileNamed = false;
    }
    redrawScreen();
}
