#include "edit/edit.h"
#include "edit/history.h"
#include "model/alloc.h"
#include "model/document.h"
#include "model/editor_state.h"
#include "model/font_format.h"
#include "model/shared.h"
#include "screen/dialog.h"
#include "screen/layout.h"
#include "screen/menu.h"
#include "screen/views.h"

#include <cstdio>

namespace {

// Undoes a font that addCodePage made itself before a later creator failed.
void releaseNewFont(int cp, int slot, int height) {
    uint8_t** bitmap = bitmapSlot(cp, height);
    fontRelease(*bitmap);
    *bitmap = nullptr;
    *heightFlag(cp, height) = 0;
    fontRelease(fontSet.sfh[cp][slot]);
    fontSet.sfh[cp][slot] = nullptr;
}

} // namespace

int16_t addCodePage(uint16_t codepage, int16_t height) {
    const int n = fontSet.fih->numCodepages;
    CPEH* entry = static_cast<CPEH*>(fontAlloc(sizeof(CPEH)));
    if (!entry) {
        std::snprintf(message, messageSize, "316:Not enough memory for CPEH[%d]\n", n);
        return 316;
    }
    CPIH* info = static_cast<CPIH*>(fontAlloc(sizeof(CPIH)));
    if (!info) {
        fontRelease(entry);
        std::snprintf(message, messageSize, "316:Not enough memory for CPIH[%d]\n", n);
        return 316;
    }
    initCodePageEntry(*entry, codepage);
    initCodePageInfo(*info, 0);
    fontSet.cpeh[n] = entry;
    fontSet.cpih[n] = info;

    const int16_t cp = static_cast<int16_t>(n);
    int16_t result;
    switch (height) {
    case 8:
        result = addFont8(cp);
        break;
    case 14:
        result = addFont14(cp);
        break;
    case 16:
        result = addFont16(cp);
        break;
    case 0:
        result = addFont16(cp);
        if (result == 0) {
            result = addFont14(cp);
            if (result != 0) {
                releaseNewFont(n, 0, 16);
            } else {
                result = addFont8(cp);
                if (result != 0) {
                    releaseNewFont(n, 1, 14);
                    releaseNewFont(n, 0, 16);
                }
            }
        }
        break;
    default:
        std::snprintf(message, messageSize, "510:%u ***?", unsigned{static_cast<uint16_t>(height)});
        result = 510;
        break;
    }
    if (result != 0) {
        fontRelease(fontSet.cpih[n]);
        fontSet.cpih[n] = nullptr;
        fontRelease(fontSet.cpeh[n]);
        fontSet.cpeh[n] = nullptr;
        return result;
    }
    fontSet.fih->numCodepages = static_cast<uint16_t>(n + 1);
    // The first code page comes with its font set, which "new" opens with nothing to undo.
    if (n > 0) notePageAdded(n);
    std::snprintf(message, messageSize, "0:OK");
    return 0;
}

int16_t askInitialHeight(int16_t& height) {
    char answer[256];
    if (prompt("Initial font height(8,14,16,all)", answer) == wordEscaped) return promptEscaped;
    const uint16_t value = wordValue(answer);
    if (value != 0 && value != 8 && value != 14 && value != 16) {
        std::snprintf(message, messageSize, "310:Wrong height (%u)\n", unsigned{value});
        return 310;
    }
    height = static_cast<int16_t>(value);
    return 0;
}

int16_t askNewCodePage() {
    if (const int16_t refused = refusedInConsoleFont(pagesKept)) return refused;
    const int n = fontSet.fih->numCodepages;
    if (n >= maxCodepages) {
        std::snprintf(message, messageSize, "305:Already 16 codepages in CPI\n");
        return 305;
    }
    char answer[256];
    if (prompt("Codepage number:", answer) == wordEscaped) return promptEscaped;
    const uint16_t number = wordValue(answer);
    for (int i = 0; i < n; i++) {
        if (fontSet.cpeh[i]->codepage == number) {
            std::snprintf(message, messageSize, "314:cp%03u already in CPEH[%u]\n",
                          unsigned{number}, unsigned(i));
            return 314;
        }
    }
    int16_t height;
    if (const int16_t refused = askInitialHeight(height)) return refused;
    return addCodePage(number, height);
}

void cmdNewCP() {
    drawCommandLabel("newCP");
    const int16_t result = askNewCodePage();
    if (result != promptEscaped) lastError = result;
    if (result == 0)
        editorState.curCp = static_cast<uint16_t>(fontSet.fih->numCodepages - 1);
    else if (result != promptEscaped)
        messageBox("Codepage not created", message, dialogAnyKey);
    layoutOffsets();
    drawTitle();
    drawMenu();
    selectCodePage();
}
